#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Named shared memory that other processes find by name (POSIX shm_open).
// A name lives as long as some holder keeps it open, as with the system
// object it stands in for: every holder keeps a shared flock on it, the last
// one to close removes the name, and a name left behind by crashed holders
// (nobody holds it any more) is taken over by the next creator instead of
// blocking it forever.
//
// Its bytes are read and written through the name (pread, pwrite), never
// through a view: any holder may change its size at any time, and a view
// that outlives its size kills the reader (SIGBUS) where a read through the
// name just comes back short. A name another program made, or changed,
// costs this one only the bytes it copies.
class CSharedMemory {
public:
    CSharedMemory() = default;
    ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    enum class EResult {
        Failed,        // nothing is held
        Created,       // new, size bytes of zeros, mapped read-write
        AlreadyExists, // someone holds the name; nothing is held
    };

    // Closes what this object held first. A size of 0 fails.
    EResult Create(std::string_view name, std::size_t size);
    // Opens an existing name; a name of another user, or one that others
    // may open too, counts as absent.
    bool Open(std::string_view name);
    // Closes; the last holder's close removes the name.
    void Close();

    // Copies up to size bytes from the offset on: a sparse name's holes
    // read as zeros, made by nobody. The count copied, short at the end as
    // the name is now, whatever its size was.
    std::size_t Read(std::size_t offset, void* buffer, std::size_t size) const;
    // Writes size bytes at the offset (a name made smaller meanwhile grows
    // again); false when they could not all be written.
    bool Write(std::size_t offset, const void* buffer, std::size_t size);

    // The size when it was made or opened; a holder may have changed it
    // since.
    std::size_t GetSize() const { return m_size; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
    std::string m_hostName;
};

// The host's name of a shared memory name. The names the debugger programs
// share are fixed, so programs started together for one purpose (the tests
// of a suite running side by side) keep apart by giving the same
// MEREL_OBJECT_SCOPE in their environment; without it, names are shared by
// every program of this user.
std::string GetSharedMemoryHostName(std::string_view name);

} // namespace platform
