#pragma once

#include "platform/Accelerator.h"

#include <span>
#include <vector>

namespace win32only {

// The accelerator table a window's message loop translates keys with.
class CAccelerator {
public:
    void Load(std::span<const platform::SAccelerator> table) { m_table.assign(table.begin(), table.end()); }
    bool IsLoaded() const { return !m_table.empty(); }
    // True when the message became a command for the window.
    bool Translate(platform::WindowHandle window, const platform::SMessage& message) const
    {
        return platform::TranslateAccelerator(window, m_table, message);
    }

private:
    std::vector<platform::SAccelerator> m_table;
};

} // namespace win32only
