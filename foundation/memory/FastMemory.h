#pragma once

#include <cstdint>

namespace memory {

// A growable byte buffer on the process heap for the bodies of the virtual
// machine's pages and the files it builds in memory. Growth is by at least
// the current demand; storage is not initialised and only returned when the
// buffer dies. Not synchronised.
//
// A buffer may instead borrow storage that someone else owns (an arena that
// frees many buffers' storage at once): it never frees that storage, and
// moves onto the heap when it has to grow.
class CFastMemory final {
public:
    CFastMemory() = default;
    ~CFastMemory();
    CFastMemory(const CFastMemory&) = delete;
    CFastMemory& operator=(const CFastMemory&) = delete;

    // Sets the size to n. When n reaches the capacity, the capacity grows by
    // n first (so a resize to exactly the capacity doubles it). Returns false,
    // leaving storage, capacity and size as they were, when the heap is
    // exhausted.
    bool Resize(unsigned n)
    {
        if (n >= m_capacity)
            return Grow(n);
        m_size = n;
        return true;
    }

    // Exchanges storage, size and capacity with another buffer.
    void Swap(CFastMemory& other) noexcept;

    // Gives back the buffer's own storage and takes `size` bytes of borrowed
    // storage instead, as both size and capacity. The owner keeps the
    // storage for as long as this buffer, or one it is swapped into, may
    // still hold it.
    void Borrow(std::uint8_t* storage, unsigned size);
    bool IsBorrowed() const { return m_borrowed; }

    std::uint8_t* Data() { return m_data; }
    const std::uint8_t* Data() const { return m_data; }
    unsigned Size() const { return m_size; }
    unsigned Capacity() const { return m_capacity; }

private:
    bool Grow(unsigned n);

    std::uint8_t* m_data = nullptr;
    unsigned m_size = 0;
    unsigned m_capacity = 0;
    bool m_borrowed = false;
};

} // namespace memory
