/*
 * Reads and writes regular files through a descriptor, at a 32-bit position kept in the object. An
 * open first closes whatever the object held, then takes a new handle, position and size; the size
 * also serves as the mode, all ones meaning writing. The typed reads and writes rest on two loops
 * that carry on after short or interrupted transfers. Integers are moved in the host's byte order,
 * without conversion.
 */
#include "foundation/filesystem/File.h"

#include "platform/HostPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace filesystem {

namespace {

// All ones marks a file opened for writing, so the largest readable size
// is one below it.
constexpr std::uint32_t kWriteSize = 0xFFFFFFFFu;

// Reading and writing go through pread/pwrite at the object's own position,
// so the descriptor's offset never matters.
std::size_t ReadAt(int fd, void* buffer, std::size_t n, std::uint32_t position)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        // The position is widened before the sum, so an offset past 4 GiB cannot wrap to the start
        // of the file.
        const ssize_t got = ::pread(fd, bytes + done, n - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop; the caller sees them as a short count.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool WriteAt(int fd, const void* buffer, std::size_t n, std::uint32_t position)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as failure, or the loop could spin forever.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A regular file of an engine path, or -1. O_NONBLOCK keeps a FIFO from
// stalling the open; such things are refused right after.
int OpenRegularFile(std::string_view name, int flags, std::uint64_t& size)
{
    const std::string path = platform::ToHostPath(name);
    if (path.empty())
        return -1;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    // Checked on the open descriptor rather than the name, so the file tested is the one that will
    // be used even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

} // namespace

CFile::~CFile()
{
    Close();
}

bool CFile::Close()
{
    if (m_handle < 0)
        return true;
    const int rc = ::close(m_handle);
    m_handle = -1;
    // An interrupted close is not repeated: the descriptor number may already belong to another
    // file.
    return rc == 0 || errno == EINTR;
}

bool CFile::OpenRead(std::string_view name)
{
    // A failed close of the previous file ends the call here, so its possible data loss is
    // reported instead of being hidden by a successful open.
    if (!Close())
        return false;
    std::uint64_t size = 0;
    const int fd = OpenRegularFile(name, O_RDONLY, size);
    if (fd < 0)
        return false;
    // The descriptor is still local here, so a refused file leaves the object closed.
    if (size >= kWriteSize) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    m_position = 0;
    m_size = static_cast<std::uint32_t>(size);
    return true;
}

bool CFile::OpenWrite(std::string_view name)
{
    if (!Close())
        return false;
    std::uint64_t size = 0;
    m_handle = OpenRegularFile(name, O_WRONLY | O_CREAT | O_TRUNC, size);
    m_position = 0;
    m_size = kWriteSize;
    return m_handle >= 0;
}

std::uint32_t CFile::ReadAvailable(void* buffer, std::uint32_t n)
{
    // Bytes left before the size taken at open; data added to the file since then is not read.
    const std::uint32_t left = m_position < m_size ? m_size - m_position : 0;
    const std::uint32_t want = n < left ? n : left;
    const auto got = static_cast<std::uint32_t>(ReadAt(m_handle, buffer, want, m_position));
    m_position += got;
    return got;
}

bool CFile::Read(void* buffer, std::uint32_t n)
{
    // Compared as a difference: position + n could wrap around and pass.
    if (m_handle < 0 || m_position > m_size || n > m_size - m_position)
        return false;
    // The n bytes lay within the size taken at open, so a short read here means the file shrank or
    // the read failed. A request refused above leaves the position alone.
    const std::size_t got = ReadAt(m_handle, buffer, n, m_position);
    m_position += static_cast<std::uint32_t>(got);
    return got == n;
}

bool CFile::ReadInt32(std::int32_t& out)
{
    // Read into a local first, so a failed read leaves `out` as it was.
    std::int32_t value;
    if (!Read(&value, sizeof(value)))
        return false;
    out = value;
    return true;
}

bool CFile::ReadString(std::string& out, std::uint32_t n)
{
    if (m_handle < 0 || m_size == kWriteSize)
        return false;
    // Only what the file still holds is buffered, whatever n claims.
    const std::uint32_t left = m_position < m_size ? m_size - m_position : 0;
    std::vector<char> field(n < left ? n : left);
    // With size 10, position 8 and n 4, two bytes are read, the call fails and the position ends
    // at 10.
    if (ReadAvailable(field.data(), static_cast<std::uint32_t>(field.size())) != n)
        return false;
    // The length is bounded because a full field need not hold a NUL.
    out.assign(field.data(), ::strnlen(field.data(), field.size()));
    return true;
}

bool CFile::ReadCString(std::string& out)
{
    if (m_handle < 0 || m_size == kWriteSize)
        return false;
    std::string text;
    char chunk[256];
    for (;;) {
        // Chunks usually read past the NUL, so the position is set back from the chunk's start: a
        // chunk begun at 100 with its NUL at index 5 leaves the position at 106.
        const std::uint32_t start = m_position;
        const std::uint32_t got = ReadAvailable(chunk, sizeof(chunk));
        if (got == 0)
            return false;
        if (const void* nul = std::memchr(chunk, 0, got)) {
            const auto length = static_cast<std::uint32_t>(static_cast<const char*>(nul) - chunk);
            text.append(chunk, length);
            m_position = start + length + 1;
            out = std::move(text);
            return true;
        }
        text.append(chunk, got);
    }
}

bool CFile::Seek(std::uint32_t position)
{
    // An empty file refuses even position 0. While writing, the size is all ones, so a seek beyond
    // the written bytes passes, and a write there leaves a gap that reads as zeros.
    if (m_handle < 0 || position >= m_size)
        return false;
    m_position = position;
    return true;
}

bool CFile::EndsAtSize() const
{
    char past;
    // Probes one byte at the recorded size through ReadAt, since ReadAvailable would stop there,
    // and leaves the position unchanged.
    return m_handle >= 0 && m_size != kWriteSize && ReadAt(m_handle, &past, 1, m_size) == 0;
}

bool CFile::Write(const void* buffer, std::uint32_t n)
{
    // Keeps the position from wrapping: at 0xFFFFFFF0 at most 15 more bytes are accepted.
    if (m_handle < 0 || n > kWriteSize - m_position)
        return false;
    // On failure the position stays, though some of the bytes may already be in the file.
    if (n > 0 && !WriteAt(m_handle, buffer, n, m_position))
        return false;
    m_position += n;
    return true;
}

bool CFile::WriteInt32(std::int32_t value)
{
    return Write(&value, sizeof(value));
}

bool CFile::WriteString(std::string_view text, bool withNul)
{
    // Tested before the cast below, which would cut a longer size to its low 32 bits.
    if (text.size() > kWriteSize)
        return false;
    if (!Write(text.data(), static_cast<std::uint32_t>(text.size())))
        return false;
    // The NUL is a second write; if it fails, the text is already written and the position is past
    // it.
    return !withNul || Write("", 1);
}

bool GetRegularFileSize(std::string_view name, std::uint64_t& size)
{
    const int fd = OpenRegularFile(name, O_RDONLY, size);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace filesystem
