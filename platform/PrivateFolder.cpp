/*
 * Returns the first of two candidate folders that UsableFolder can create or accept, or an empty
 * string.
 */
#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

bool UsableFolder(const std::string& folder)
{
    // A folder that already exists goes on to the ownership and type checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link fails S_ISDIR even when it points to a
    // folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Ours but opened up by someone: closed again.
    return (st.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

} // namespace

std::string GetPrivateFolder(const std::string& name)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        const std::string folder = std::string(runtime) + "/" + name;
        if (UsableFolder(folder))
            return folder;
    }
    const std::string folder = "/tmp/" + name + "-" + std::to_string(::getuid());
    return UsableFolder(folder) ? folder : std::string();
}

} // namespace platform
