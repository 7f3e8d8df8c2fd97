/*
 * Setup first turns the start folder into the game folder, then asks ReadMode which base the save
 * root gets: the game folder itself, application data or documents. The getters return pointers
 * into the two strings kept here, so Setup has to run before them, and running it again can
 * invalidate pointers already handed out.
 */
#include "host/mainsystem/QuillPath.h"

#include "foundation/filesystem/FilePath.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/storage/StorageFile.h"

#include <cstdint>
#include <cstring>

namespace mainsystem {

int CSaveFolderSetting::ReadMode()
{
    constexpr const char* kName = "InstallInfo\\SaveFolderSetting.ini";
    storage::CStorageFile file;
    if (!StorageFileExists(kName) || !file.Open(kName))
        return Documents;
    char tag[4];
    std::int32_t version = 0;
    std::int32_t mode = 0;
    // The unsigned cast turns a negative mode into a huge number, so one comparison turns away
    // both -1 and 3.
    if (!file.Read(tag, sizeof tag) || std::memcmp(tag, "SFSF", 4) != 0 || !file.ReadInt32(version) ||
        version != 0 || !file.ReadInt32(mode) || static_cast<std::uint32_t>(mode) > GameFolder)
        return Documents;
    return mode;
}

void CQuillPath::Setup(std::string_view gameName)
{
    filesystem::CFilePath game(host::GetStartFolder());
    game.RemoveBackslash();
    game.AddBackslash();
    m_gameFolder = game.Get();

    const int mode = CSaveFolderSetting::ReadMode();
    if (mode == CSaveFolderSetting::GameFolder) {
        m_saveRoot = m_gameFolder;
        return;
    }
    filesystem::CFilePath root;
    if (mode == CSaveFolderSetting::AppData)
        root.SetAppDataFolder();
    else
        root.SetDocumentsFolder();
    root.Append("MerelSoft");
    if (!gameName.empty())
        root.Append(gameName);
    root.AddBackslash();
    m_saveRoot = root.Get();
}

} // namespace mainsystem
