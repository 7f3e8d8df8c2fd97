#include "foundation/filesystem/ReplacingFile.h"

#include "platform/HostPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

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

// "." + the target's name (cut) + "." : how every temporary of a target starts.
std::string TemporaryPrefix(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    return "." + target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kMaxTemporaryStem) + ".";
}

std::string TemporaryName(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Hidden, so that folder listings never show a leftover; the writer's
    // process number tells later writers whether it may still be in use.
    return folder + TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           "-" + std::to_string(attempt) + ".tmp";
}

// Digits, and at least one.
bool TakeNumber(std::string_view& text, unsigned long long& number)
{
    std::size_t n = 0;
    number = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9' && n < 19)
        number = number * 10 + static_cast<unsigned>(text[n++] - '0');
    text.remove_prefix(n);
    return n > 0;
}

// The process that wrote a temporary, from what follows its prefix
// ("<pid>-<counter>-<attempt>.tmp"), or 0 when that is not such a tail.
pid_t TailWriter(std::string_view entry)
{
    unsigned long long pid = 0, counter = 0, attempt = 0;
    if (!TakeNumber(entry, pid) || entry.substr(0, 1) != "-")
        return 0;
    entry.remove_prefix(1);
    if (!TakeNumber(entry, counter) || entry.substr(0, 1) != "-")
        return 0;
    entry.remove_prefix(1);
    if (!TakeNumber(entry, attempt) || entry != ".tmp" || pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    return static_cast<pid_t>(pid);
}

// The process that wrote a temporary of the target (named as TemporaryName
// names them), or 0 when the entry is not one.
pid_t TemporaryWriter(std::string_view entry, std::string_view prefix)
{
    if (entry.substr(0, prefix.size()) != prefix)
        return 0;
    return TailWriter(entry.substr(prefix.size()));
}

// The same for a temporary of any target: "." + name + "." + tail.
pid_t AnyTemporaryWriter(std::string_view entry)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (entry.size() <= kSuffix.size() || entry[0] != '.' ||
        entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return 0;
    const std::size_t dot = entry.substr(0, entry.size() - kSuffix.size()).rfind('.');
    if (dot == std::string_view::npos || dot < 2)
        return 0;
    return TailWriter(entry.substr(dot + 1));
}

// A writer that no longer runs will never finish or remove its temporary.
bool IsGone(pid_t writer)
{
    return writer != 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
}

// Sub-folders deeper than this are not searched.
constexpr int kMaxTemporaryDepth = 8;

// Takes the folder's descriptor over.
void RemoveDeadTemporariesIn(int folder, int depth)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(folder), ::closedir);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth < kMaxTemporaryDepth) {
            const int sub = ::openat(::dirfd(dir.get()), entry->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                RemoveDeadTemporariesIn(sub, depth + 1);
        } else if (S_ISREG(st.st_mode) && IsGone(AnyTemporaryWriter(name))) {
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

// A write cut short by a kill leaves its temporary behind: once the process
// that wrote it is gone, nobody will finish or remove it, so the next save of
// the same target does. Temporaries of running processes are theirs.
void RemoveDeadTemporaries(const std::string& folder, const std::string& target)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (IsGone(TemporaryWriter(entry->d_name, prefix)))
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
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

void RemoveDeadTemporariesBelow(std::string_view folder)
{
    const std::string path = platform::ToHostPath(folder);
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        RemoveDeadTemporariesIn(fd, 0);
}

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
    const std::string folder = FolderOf(m_target);
    SyncFolder(folder);
    RemoveDeadTemporaries(folder, m_target);
    m_target.clear();
    return true;
}

} // namespace filesystem
