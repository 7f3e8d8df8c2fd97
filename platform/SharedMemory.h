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
    // Opens an existing name and maps all of it read-write; a name of
    // another user, or one that others may open too, counts as absent.
    bool Open(std::string_view name);
    // Unmaps the view and keeps the name open, so others can still read it.
    void Unmap();
    // Unmaps and closes; the last holder's close removes the name.
    void Close();

    // Copies up to size bytes from the offset on, through the name rather
    // than the view: a reader that keeps nothing of them maps none of the
    // memory in (and a sparse name's holes read as zeros, made by nobody).
    // The count copied, short at the end.
    std::size_t Read(std::size_t offset, void* buffer, std::size_t size) const;

    void* GetAddress() const { return m_address; }
    std::size_t GetSize() const { return m_size; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    bool Map();

    int m_fd = -1;
    void* m_address = nullptr;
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
