#pragma once

#include "host/mainwindow/WindowEventQueue.h"

#include <string>
#include <vector>

namespace hosttest {

// The script's event queue as a test reads it: every cell in order, numbers
// written out, texts as they came.
class CRecordingEventQueue : public mainwindow::IWindowEventQueue {
public:
    bool IsScriptHandlingClose() override { return false; }
    bool PushEvent(int value) override
    {
        cells.push_back(std::to_string(value));
        return true;
    }
    bool PushEventText(const char* text) override
    {
        cells.push_back(text);
        return true;
    }
    std::vector<std::string> cells;
};

} // namespace hosttest
