/*
 * Holds the host's process-wide values in file-local storage behind plain getters and setters;
 * texts go out by reference, so a later set changes what an earlier caller still refers to.
 */
#include "foundation/host/ProcessGlobals.h"

#include "foundation/common/PathString.h"

#include <utility>

namespace host {

namespace {

IMainSystem* g_mainSystem = nullptr;
bool g_consoleOutput = false;

// Function-local so that other start-up code may use them in any order.
std::string& StartFolder()
{
    static std::string folder;
    return folder;
}

std::string& SaveFolderPath()
{
    static std::string path;
    return path;
}

std::string& StartToken()
{
    static std::string token;
    return token;
}

} // namespace

const std::string& GetStartToken() { return StartToken(); }
void SetStartToken(std::string token) { StartToken() = std::move(token); }

IMainSystem* GetMainSystem() { return g_mainSystem; }
// Stores the bare pointer without owning it, so null must be set here before the object is
// destroyed.
void SetMainSystem(IMainSystem* mainSystem) { g_mainSystem = mainSystem; }

const std::string& GetStartFolder() { return StartFolder(); }
void SetStartFolder(std::string folder) { StartFolder() = std::move(folder); }

const std::string& GetSaveFolderPath() { return SaveFolderPath(); }
void SetSaveFolderPath(std::string path) { SaveFolderPath() = std::move(path); }

bool MakeSaveFilePath(std::string_view name, std::string& path)
{
    // Both checks run before path is touched, so a refusal leaves the caller's text as it was.
    if (SaveFolderPath().empty() || !IsPathInsideFolder(name))
        return false;
    // The folder path brings its own trailing backslash, so "Save\" and "a.sav" join to
    // "Save\a.sav"; name must not view path's own text, which is overwritten first.
    path = SaveFolderPath();
    path += name;
    return true;
}

bool IsConsoleOutput() { return g_consoleOutput; }
void SetConsoleOutput(bool on) { g_consoleOutput = on; }

} // namespace host
