#include "foundation/filesystem/ReplacingFile.h"

#include "platform/HostPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace filesystem {

namespace {

// Long target names are cut so that the temporary name stays a legal name.
constexpr std::size_t kMaxTemporaryStem = 160;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryName(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kMaxTemporaryStem);
    // Hidden, so that folder listings never show a leftover.
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt) + ".tmp";
}

// Makes the rename itself survive a crash.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

CReplacingFile::~CReplacingFile()
{
    Discard();
}

void CReplacingFile::Discard()
{
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_target.clear();
}

bool CReplacingFile::Open(std::string_view name)
{
    Discard();
    std::string target = platform::ToHostPath(name);
    if (target.empty())
        return false;
    struct stat st;
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Replace what the link points at and keep the link.
        char* real = ::realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
        exists = ::stat(target.c_str(), &st) == 0;
    }
    if (exists && !S_ISREG(st.st_mode))
        return false;
    for (unsigned attempt = 0; attempt < 16 && m_handle < 0; ++attempt) {
        const std::string temporary = TemporaryName(target, attempt);
        m_handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_handle >= 0)
            m_temporary = temporary;
        else if (errno != EEXIST)
            return false;
    }
    if (m_handle < 0)
        return false;
    if (exists)
        ::fchmod(m_handle, st.st_mode & 07777);
    m_target = std::move(target);
    return true;
}

bool CReplacingFile::Write(const void* buffer, std::size_t n)
{
    if (m_handle < 0)
        return false;
    const auto* bytes = static_cast<const char*>(buffer);
    while (n > 0) {
        const ssize_t put = ::write(m_handle, bytes, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (m_handle < 0)
        return false;
    const bool flushed = ::fsync(m_handle) == 0;
    const bool closed = ::close(m_handle) == 0;
    m_handle = -1;
    if (!flushed || !closed || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Discard();
        return false;
    }
    m_temporary.clear();
    SyncFolder(FolderOf(m_target));
    m_target.clear();
    return true;
}

} // namespace filesystem
