/*
 * Turns one of a regular file's kernel time stamps into local calendar time. The three public
 * functions differ only in the stamp they ask for; a shared helper opens the file, queries the
 * descriptor, picks the stamp and converts it. The result is zeroed first and filled only once
 * nothing can fail any more.
 */
#include "foundation/filesystem/FileTime.h"

#include "platform/HostPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace {

enum class EStamp { Creation, LastAccess, LastWrite };

bool GetFileTime(std::string_view name, EStamp which, SFileTime& out)
{
    out = SFileTime();
    const std::string host = platform::ToHostPath(name);
    if (host.empty())
        return false;
    // The file type is known only after the open, so O_NONBLOCK keeps a FIFO without a writer from
    // hanging here.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct statx st;
    const bool stated = ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &st) == 0;
    const bool closed = ::close(fd) == 0;
    if (!stated || !closed || !S_ISREG(st.stx_mode))
        return false;
    const statx_timestamp* stamp = &st.stx_mtime;
    if (which == EStamp::LastAccess)
        stamp = &st.stx_atime;
    else if (which == EStamp::Creation && (st.stx_mask & STATX_BTIME))
        stamp = &st.stx_btime;
    const std::time_t seconds = static_cast<std::time_t>(stamp->tv_sec);
    std::tm local;
    if (!::localtime_r(&seconds, &local))
        return false;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.dayOfWeek = local.tm_wday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    return true;
}

} // namespace

bool GetFileCreationTime(std::string_view name, SFileTime& out)
{
    return GetFileTime(name, EStamp::Creation, out);
}

bool GetFileLastAccessTime(std::string_view name, SFileTime& out)
{
    return GetFileTime(name, EStamp::LastAccess, out);
}

bool GetFileLastWriteTime(std::string_view name, SFileTime& out)
{
    return GetFileTime(name, EStamp::LastWrite, out);
}
