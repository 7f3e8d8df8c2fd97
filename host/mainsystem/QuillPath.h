#pragma once

#include "foundation/host/GameServices.h"

#include <string>
#include <string_view>

namespace mainsystem {

// Where the game's saves go, as the game's installer chose it in
// "InstallInfo\SaveFolderSetting.ini": the four bytes "SFSF", int32 version
// 0 and int32 mode, little-endian.
class CSaveFolderSetting {
public:
    enum EMode { Documents = 0, AppData = 1, GameFolder = 2 };

    // Documents when the file is missing or does not pass every check.
    static int ReadMode();
};

// The game folder and the save root, each ending in a backslash.
class CQuillPath : public IQuillPath {
public:
    // From the start folder, the save-folder setting and the game's name.
    void Setup(std::string_view gameName);

    const char* GetGameFolder() override { return m_gameFolder.c_str(); }
    const char* GetGameFolderCopy() override { return m_gameFolder.c_str(); }
    const char* GetSaveFolder() override { return m_saveRoot.c_str(); }

private:
    std::string m_gameFolder;
    std::string m_saveRoot;
};

} // namespace mainsystem
