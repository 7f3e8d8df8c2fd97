#pragma once

#include "host/mainwindow/WindowEventQueue.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hosttest {

// The script's event queue as a test reads it: every cell in order, numbers
// written out, texts as they came.
class CRecordingEventQueue : public mainwindow::IWindowEventQueue {
public:
    bool IsScriptHandlingClose() override { return false; }
    bool PushEventCells(std::vector<mainwindow::EventCell> pushed) override
    {
        for (mainwindow::EventCell& cell : pushed) {
            if (const int* value = std::get_if<int>(&cell))
                cells.push_back(std::to_string(*value));
            else
                cells.push_back(std::move(std::get<std::string>(cell)));
        }
        return true;
    }
    bool PushCloseRequested() override { return PushEvent(mainwindow::event::CloseRequested); }
    std::vector<std::string> cells;
};

} // namespace hosttest
