#pragma once
#include "frontend/gui/ActionListener.h"

class CutSceneFrame;

// "nextframe" and "prevframe" of the viewer's two buttons.
class CutSceneFrameButtonListener : public ActionListener {
public:
    explicit CutSceneFrameButtonListener(CutSceneFrame* owner);
    ~CutSceneFrameButtonListener() override;
    void actionPerformed(const std::string& command, GUIComponent* source) override;

    CutSceneFrame* owner;
};
