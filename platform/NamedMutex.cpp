/*
 * Decides who holds a name by taking a non-blocking exclusive flock on a file in the user's
 * private folder, and holds the name for as long as the descriptor stays open.
 */
#include "platform/NamedMutex.h"

#include "platform/ObjectName.h"
#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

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
    if (const std::string folder = GetPrivateFolder("merel-locks"); !folder.empty()) {
        const std::string path = folder + "/" + EscapeObjectName(name) + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (m_fd < 0)
        return EResult::Failed;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return EResult::Created;
    // The descriptor is kept here, so IsOpen returns true although the lock belongs to another
    // holder.
    if (errno == EWOULDBLOCK)
        return EResult::AlreadyExists;
    Close();
    return EResult::Failed;
}

} // namespace platform
