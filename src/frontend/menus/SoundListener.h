#pragma once
#include "frontend/gui/ActionListener.h"

// "apply" sets the volume and reopens the audio device with the chosen buffer size.
class SoundListener : public ActionListener {
public:
    ~SoundListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;
};
