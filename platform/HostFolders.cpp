/*
 * Finds the running program and the user's folders on Linux through /proc, environment variables
 * and the password database. The two user folders go through UserFolder, which picks a path,
 * creates what is missing and returns an empty string unless a folder is really there at the end.
 */
#include "platform/HostFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd record;
    passwd* found = nullptr;
    // The call also returns 0 when the user has no entry, and found is then null. The strings of
    // record lie in buffer, so the path must be copied out before returning.
    if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// For "/a/b" this makes "/a", then "/a/b"; the search starts at 1 to pass over the root. EEXIST is
// also reported for a plain file, which is why the end result is checked with IsFolder.
bool MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsFolder(path);
}

// The folder named by the variable when it holds an absolute path (relative
// values are to be ignored, as the XDG rules say), else fallback below home.
std::string UserFolder(const char* variable, const char* fallback)
{
    std::string folder;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        folder = value;
    } else {
        folder = HomeFolder();
        if (folder.empty())
            return {};
        if (folder.back() != '/')
            folder += '/';
        folder += fallback;
    }
    // The size test keeps "/" itself from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return MakeFolders(folder) ? folder : std::string();
}

} // namespace

std::string GetExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without saying so and adds no ending zero. A completely full
        // buffer may therefore be a cut one, and is doubled and read again.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetDocumentsFolder()
{
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

std::string GetAppDataFolder()
{
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

} // namespace platform
