#pragma once
#include <string>

class GUIComponent;

// Receives the command strings that components fire. Listeners belong to whoever made them.
class ActionListener {
public:
    virtual ~ActionListener();
    virtual void actionPerformed(const std::string& command, GUIComponent* source) = 0;
};
