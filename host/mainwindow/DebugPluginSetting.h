#pragma once

#include <cstdint>
#include <vector>

class ISaveData;

namespace mainwindow {

// "ShowDPSetting.sav": the table indices of the debug plug-ins that were
// open when the last run ended, so that they open again.
class CDebugPluginSetting {
public:
    static constexpr const char* kFileName = "ShowDPSetting.sav";
    // A word for each plug-in left open, of five; a file of more than this
    // is damaged.
    static constexpr std::uint32_t kMaxFileBytes = 4096;

    CDebugPluginSetting();
    ~CDebugPluginSetting();
    CDebugPluginSetting(const CDebugPluginSetting&) = delete;
    CDebugPluginSetting& operator=(const CDebugPluginSetting&) = delete;

    // A missing file is no error and gives no indices. An unreadable or
    // empty one gives the error box; a damaged one fails without a message,
    // keeping the indices read before the damage.
    bool Load();
    // The error box when the file cannot be written.
    bool Save();

    std::vector<std::int32_t> indices;

private:
    ISaveData* m_saveData;
};

} // namespace mainwindow
