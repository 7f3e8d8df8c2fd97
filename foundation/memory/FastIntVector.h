#pragma once

#include <cstddef>

namespace memory {

// A growable array of ints on the process heap for the virtual machine's
// hottest paths (the operand stack, the page table): no zero filling, growth
// by at least the current demand, and storage that is only returned when
// the vector dies. The heap running dry while it grows is fatal, so an owner
// never holds a null or short buffer. Not synchronised.
class CFastIntVector {
public:
    CFastIntVector() = default;
    virtual ~CFastIntVector();
    CFastIntVector(const CFastIntVector&) = delete;
    CFastIntVector& operator=(const CFastIntVector&) = delete;

    // Allocates room for capacity ints up front (the operand stack starts
    // with 0x4000); never shrinks.
    void Reserve(unsigned capacity);

    // Sets the count; when n exceeds the capacity, the capacity grows by n.
    // New elements are not initialised.
    void Resize(unsigned n)
    {
        if (n > m_capacity)
            GrowBy(n);
        m_count = n;
    }

    // When full, the capacity grows by count + 1: 1, 3, 7, 15, ...
    void PushBack(int value)
    {
        if (m_count >= m_capacity)
            Grow();
        m_data[m_count++] = value;
    }

    void PopBack()
    {
        if (m_count > 0)
            --m_count;
    }
    void Clear() { m_count = 0; }

    // Indices must be below Count().
    int& operator[](unsigned index) { return m_data[index]; }
    const int& operator[](unsigned index) const { return m_data[index]; }
    int& Back() { return m_data[m_count - 1]; }

    int* Data() { return m_data; }
    const int* Data() const { return m_data; }
    unsigned Count() const { return static_cast<unsigned>(m_count); }
    unsigned Capacity() const { return static_cast<unsigned>(m_capacity); }

private:
    void Grow();
    void GrowBy(unsigned n);
    void Reallocate(unsigned capacity);

    // Both stay within 32 bits. They are held as size_t because an int store
    // through m_data may alias an unsigned member but never a size_t one, so
    // loops of pushes and pops keep them in registers.
    int* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_capacity = 0;
};

} // namespace memory
