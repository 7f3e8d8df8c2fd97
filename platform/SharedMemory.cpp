#include "platform/SharedMemory.h"

#include "platform/ObjectName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

bool Lock(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// True when an existing name is held by nobody: its creator died without
// removing it. The stale name is removed so that it can be made again.
bool RemoveIfStale(const std::string& hostName)
{
    const int fd = ::shm_open(hostName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return errno == ENOENT;
    // Another user's name is never taken over.
    struct stat st;
    const bool stale = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && Lock(fd, LOCK_EX);
    if (stale)
        ::shm_unlink(hostName.c_str());
    ::close(fd);
    return stale;
}

} // namespace

std::string GetSharedMemoryHostName(std::string_view name)
{
    // '@' never appears in an escaped name, so scoped and plain names
    // cannot meet.
    const char* scope = std::getenv("MEREL_OBJECT_SCOPE");
    if (scope && *scope)
        return "/merel@" + EscapeObjectName(scope) + "." + EscapeObjectName(name);
    return "/merel." + EscapeObjectName(name);
}

CSharedMemory::~CSharedMemory()
{
    Close();
}

void CSharedMemory::Close()
{
    if (m_fd >= 0) {
        // Whoever closes last takes the name with it.
        if (Lock(m_fd, LOCK_EX))
            ::shm_unlink(m_hostName.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    m_hostName.clear();
    m_size = 0;
}

CSharedMemory::EResult CSharedMemory::Create(std::string_view name, std::size_t size)
{
    Close();
    if (size == 0)
        return EResult::Failed;
    const std::string hostName = GetSharedMemoryHostName(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_fd = ::shm_open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return EResult::Failed;
        if (!RemoveIfStale(hostName))
            return EResult::AlreadyExists;
    }
    if (m_fd < 0)
        return EResult::AlreadyExists;
    m_hostName = hostName;
    m_size = size;
    if (!Lock(m_fd, LOCK_SH) || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        Close();
        return EResult::Failed;
    }
    return EResult::Created;
}

bool CSharedMemory::Open(std::string_view name)
{
    Close();
    const std::string hostName = GetSharedMemoryHostName(name);
    const int fd = ::shm_open(hostName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Any user may make a name: only one that is this user's and closed to
    // everyone else is ours to read.
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 ||
        !Lock(fd, LOCK_SH) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_hostName = hostName;
    m_size = static_cast<std::size_t>(st.st_size);
    return true;
}

std::size_t CSharedMemory::Read(std::size_t offset, void* buffer, std::size_t size) const
{
    std::size_t copied = 0;
    while (m_fd >= 0 && copied < size) {
        const ssize_t read =
            ::pread(m_fd, static_cast<char*>(buffer) + copied, size - copied, static_cast<off_t>(offset + copied));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        copied += static_cast<std::size_t>(read);
    }
    return copied;
}

bool CSharedMemory::Write(std::size_t offset, const void* buffer, std::size_t size)
{
    std::size_t written = 0;
    while (m_fd >= 0 && written < size) {
        const ssize_t put = ::pwrite(m_fd, static_cast<const char*>(buffer) + written, size - written,
                                     static_cast<off_t>(offset + written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<std::size_t>(put);
    }
    return m_fd >= 0;
}

} // namespace platform
