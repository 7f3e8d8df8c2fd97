#pragma once

#include "foundation/host/GameServices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace startup {

// The start ini file "MerelStart.ini" and the files it includes. Values keep
// the bytes of their tokens (code page 932); a later line overrides an
// earlier one, LoadDLL entries accumulate. Every failure is shown to the
// user before Load returns false.
class CIniFile : public IFennIni2 {
public:
    // A start ini is a page of keys; one past this is damaged.
    static constexpr std::uint32_t kMaxFileBytes = 1u << 20;

    // Reads one file named relative to the start folder and applies it.
    bool Load(std::string_view fileName);

    int GetIniFileVersion() override { return m_iniFileVersion; }
    const char* GetGameName() override { return m_gameName.c_str(); }
    const char* GetRegName() override { return m_regName.c_str(); }
    const char* GetCodeName() override { return m_codeName.c_str(); }
    const char* GetDLLFolder() override { return m_dllFolder.c_str(); }
    const char* GetLoadDLL(int index) override;
    const char* GetSaveFolder() override { return m_saveFolder.c_str(); }
    bool UseJoypad() override { return m_useJoypad; }

    // The base sizes are fixed; the ini keys of the same names are read but
    // never consulted.
    int GetViewWidth() override { return 1920; }
    int GetViewHeight() override { return 1080; }
    int GetSubViewWidth() override { return 1280; }
    int GetSubViewHeight() override { return 720; }

    int GetLoadDLLCount() const { return static_cast<int>(m_loadDLL.size()); }
    const std::string& GetBootName() const { return m_bootName; }

private:
    class CParser;

    int m_iniFileVersion = 1;
    int m_viewWidth = 1280;
    int m_viewHeight = 720;
    int m_subViewWidth = 0;
    int m_subViewHeight = 0;
    std::string m_gameName;
    std::string m_regName;
    std::string m_codeName = "code.ain";
    std::string m_bootName = "FennMutex";
    std::string m_dllFolder = "DLL";
    std::vector<std::string> m_loadDLL;
    std::string m_saveFolder = "SaveData";
    bool m_useJoypad = false;

    // The files being applied, outermost first, so that a file that
    // includes itself fails instead of recursing without end.
    std::vector<std::string> m_openFiles;
};

} // namespace startup
