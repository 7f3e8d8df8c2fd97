#pragma once

#include <string_view>

namespace platform {

// A system-wide named mutex for telling whether another holder exists, kept
// as a lock file under the user's runtime folder (or, when that folder is
// missing or unwritable, under a folder of the user's in /tmp). The first holder takes an
// exclusive flock on it; the lock goes with the holder's file descriptor, so
// it is released when the holder closes it or its process ends for any
// reason, and a stale lock file never blocks anyone.
class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    enum class EResult {
        Failed,        // nothing is held
        Created,       // no one else held the name; this object now does
        AlreadyExists, // another holder exists; the file is still kept open
    };

    // Closes what this object held, then opens the name.
    EResult Create(std::string_view name);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
