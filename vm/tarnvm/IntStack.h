#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnvm {

class CReadFile;
class CWriteFile;

// One of the machine's call stacks: a fixed block of 256 words. Pushing onto
// a full stack and popping an empty one are refused, so a damaged script or
// image can never write or read past the block. The call path, which checks
// room for all its stacks at once, pushes and pops without a second check.
class CIntStack {
public:
    static constexpr int kCapacity = 256;

    bool Push(std::int32_t value)
    {
        if (m_count >= kCapacity)
            return false;
        m_cells[static_cast<std::size_t>(m_count++)] = value;
        return true;
    }
    bool Pop()
    {
        if (m_count <= 0)
            return false;
        --m_count;
        return true;
    }
    // The caller has checked IsFull() or Count() first.
    void PushUnchecked(std::int32_t value) { m_cells[static_cast<std::size_t>(m_count++)] = value; }
    void PopUnchecked() { --m_count; }
    // The caller checks Count() first.
    std::int32_t Top() const { return m_cells[static_cast<std::size_t>(m_count - 1)]; }
    // Counted from the bottom; the caller checks the index.
    std::int32_t At(int index) const { return m_cells[static_cast<std::size_t>(index)]; }
    int Count() const { return static_cast<int>(m_count); }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count >= kCapacity; }
    void Clear() { m_count = 0; }

    // The count, then the cells in use from the bottom.
    bool Save(CWriteFile& writer) const;
    // Refuses a count outside 0 .. kCapacity; the stack is unchanged then.
    bool Load(CReadFile& reader);

private:
    std::array<std::int32_t, kCapacity> m_cells{};
    // Not an int: a store to a cell then cannot change the count, so the
    // compiler keeps the count in a register across the call path's pushes.
    std::ptrdiff_t m_count = 0;
};

} // namespace tarnvm
