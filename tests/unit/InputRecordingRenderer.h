#pragma once
#include <string>
#include <vector>

#include "core/util/Dimension.h"
#include "support/NullRenderer.h"

// A windowless IRenderer for the input tests. It writes the calls the input code makes
// (2-D mode, unprojection, screen grabs) into a log shared with the recording targets, so a
// test sees the order of everything; unprojection answers fixed mappings of the window point.
class InputRecordingRenderer : public NullRenderer {
public:
    explicit InputRecordingRenderer(std::vector<std::string>* sharedLog = nullptr)
        : log(sharedLog ? sharedLog : &ownLog)
    {
    }

    std::vector<std::string>* log;
    bool in2D = false;
    int grabs = 0;

    // world point = (x / 10, -y / 10), GUI point = (x, height - y)
    Vector unproject(double x, double y, double depth) override
    {
        log->push_back("unproject " + num(x) + " " + num(y) + " " + num(depth) + (in2D ? " in 2D" : ""));
        return Vector(static_cast<float>(x / 10.0), static_cast<float>(-y / 10.0), 7.0f);
    }
    Vector unprojectMid(double x, double y) override
    {
        log->push_back("unprojectMid " + num(x) + " " + num(y) + (in2D ? " in 2D" : ""));
        return Vector(static_cast<float>(x), static_cast<float>(windowHeight - y), 9.0f);
    }
    void begin2D() override
    {
        log->push_back("begin2D");
        in2D = true;
    }
    void end2D() override
    {
        log->push_back("end2D");
        in2D = false;
    }
    void grabScreenImage() override
    {
        log->push_back("grabScreenImage");
        ++grabs;
    }

    // Shortest decimal form: 0.7, 100, -3.
    static std::string formatForLog(double v)
    {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

private:
    static std::string num(double v) { return formatForLog(v); }

    std::vector<std::string> ownLog;
};
