#include "platform/NamedMutex.h"

#include "platform/ObjectName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

// The lock folder below parent, made when missing; "" when it cannot be made
// or is not ours (or is a link planted in /tmp).
std::string LockFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return folder;
}

// $XDG_RUNTIME_DIR/merel-locks first, then /tmp/merel-locks-<uid>: a runtime
// folder that is missing or unwritable must not keep the game from starting.
std::vector<std::string> LockFolderCandidates()
{
    std::vector<std::string> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folders.push_back(std::string(runtime) + "/merel-locks");
    folders.push_back("/tmp/merel-locks-" + std::to_string(::getuid()));
    return folders;
}

} // namespace

CNamedMutex::~CNamedMutex()
{
    Close();
}

void CNamedMutex::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CNamedMutex::EResult CNamedMutex::Create(std::string_view name)
{
    Close();
    for (const std::string& candidate : LockFolderCandidates()) {
        const std::string folder = LockFolder(candidate);
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + EscapeObjectName(name) + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0)
            break;
    }
    if (m_fd < 0)
        return EResult::Failed;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return EResult::Created;
    if (errno == EWOULDBLOCK)
        return EResult::AlreadyExists;
    Close();
    return EResult::Failed;
}

} // namespace platform
