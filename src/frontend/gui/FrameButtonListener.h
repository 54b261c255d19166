#pragma once
#include "frontend/gui/ActionListener.h"

// The close button's listener: "closeframe" hides the button's frame and hands the focus back
// to the frame's return-to panel, or to the frame's parent when it has none.
class FrameButtonListener : public ActionListener {
public:
    ~FrameButtonListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
