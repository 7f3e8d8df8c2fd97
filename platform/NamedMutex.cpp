#include "platform/NamedMutex.h"

#include "platform/ObjectName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// $XDG_RUNTIME_DIR/merel-locks, else /tmp/merel-locks-<uid>; a folder that
// is not ours (or is a link planted in /tmp) is refused.
std::string LockFolder()
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/merel-locks";
    else
        folder = "/tmp/merel-locks-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return folder;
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
    const std::string folder = LockFolder();
    if (folder.empty())
        return EResult::Failed;
    const std::string path = folder + "/" + EscapeObjectName(name) + ".lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
