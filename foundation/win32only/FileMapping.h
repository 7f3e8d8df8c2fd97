#pragma once

#include "platform/SharedMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win32only {

// Named shared memory that other processes open by name (the debugger
// links, an outside development environment). Its bytes are copied in and
// out through the name, never through a view (platform/SharedMemory.h):
// the program at the other end may make it smaller while it is read, and
// a read then comes back short instead of killing the game.
class CFileMapping {
public:
    // Closes what was held. Creates the name with size bytes of zeros;
    // false, holding nothing, when the name already exists or anything
    // fails.
    bool Create(std::string_view name, std::uint32_t size);
    // Closes what was held, then opens an existing name.
    bool Open(std::string_view name);
    // Closes; the size becomes 0 and the name empty.
    void Close();

    // The text at the start, up to its first NUL or the end, when it holds
    // no more than limit bytes; false, nothing copied, for a longer one. A
    // text that fits is copied once; a mapping that may hold a longer one
    // is first looked through in small pieces for its NUL, so that a text
    // past the limit costs nothing (a sparse gigabyte either).
    bool ReadText(std::size_t limit, std::string& text) const;
    // Copies up to size bytes from the offset on; the count copied, short
    // where the name ends now.
    std::size_t Read(std::size_t offset, void* buffer, std::size_t size) const
    {
        return m_memory.Read(offset, buffer, size);
    }
    bool Write(std::size_t offset, const void* buffer, std::size_t size)
    {
        return m_memory.Write(offset, buffer, size);
    }

    // The size when it was made or opened.
    std::size_t GetSize() const { return m_memory.GetSize(); }
    const std::string& GetName() const { return m_name; }

private:
    platform::CSharedMemory m_memory;
    std::string m_name;
};

} // namespace win32only
