#pragma once

// Told after a key bind box has changed the key binds, so that every row can be refreshed.
class KeyBindBoxListener {
public:
    virtual ~KeyBindBoxListener();
    virtual void bindChanged() = 0;
};
