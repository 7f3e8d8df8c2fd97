#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/host/DebugServices.h"
#include "platform/WindowMessages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mainwindow {

// Makes the debug plug-in of one name for the main window: a new reference
// for the caller, or null when it cannot be had.
using DebugPluginCreator = std::function<IJaffaDebugPlugin*(platform::WindowHandle window, void* instance)>;

// The creation list. Each plug-in's creator is added under its name by the
// code that builds it (tests add their own); a name added again replaces its
// creator. The five debugger plug-ins keep the fixed order "DPAnalysis",
// "DPVariable", "DPParts", "DPLogViewer", "DPSound", which is also their
// menu and saved index (0 to 4; the entry of one that is not in the list
// stays empty); other names follow in the order they were added.
void AddDebugPluginCreator(const std::string& name, DebugPluginCreator creator);
void RemoveDebugPluginCreator(const std::string& name);

// The debug plug-ins of the main window, in a table of 10: made from the
// creation list, opened from the menu, handed every message from WM_USER on,
// and asked for the interfaces the window does not know.
class CDebugPlugin {
public:
    static constexpr int kTableSize = 10;
    using Hook = std::function<void(platform::WindowHandle, std::uint32_t, platform::WParam, platform::LParam)>;

    // Empties the table, then loads every plug-in of the creation list in
    // order, stopping at the first that fails (its box shown).
    void CreateAll(platform::WindowHandle window, void* instance);
    // Takes the next entry for the plug-in of the name; false after the
    // error box when the table is full, the name is unknown, the plug-in
    // cannot be had or does not initialise (it keeps its entry then).
    bool Load(const std::string& name);
    // The entries taken since the last creation.
    int GetCount() const { return m_count; }
    // The plug-in of a taken entry, or null.
    IJaffaDebugPlugin* Get(int index) const;
    int FindIndex(const std::string& name) const;

    // The plug-in's own open; false for an index without one.
    bool Open(int index);
    // The indices of the plug-ins that say they are open, in order.
    std::vector<int> GetOpenIndices() const;
    // Closes and lets go of every plug-in.
    void CloseAll();

    void Dispatch(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                  platform::LParam lParam);
    // The first plug-in's answer in index order, or null.
    void* Lookup(const GUID& iid) const;

private:
    struct SEntry {
        common::CInterfacePtr<IJaffaDebugPlugin> plugin;
        std::string name;
        Hook hook;
    };
    void Reset();

    std::array<SEntry, kTableSize> m_entries;
    int m_count = 0;
    platform::WindowHandle m_window = nullptr;
    void* m_instance = nullptr;
};

} // namespace mainwindow
