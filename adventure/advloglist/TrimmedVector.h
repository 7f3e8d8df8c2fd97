#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace advloglist {

// A vector that grows at the back and loses items at the front, as the log
// does: dropping the oldest items only moves a mark, and the dead front is
// cut off once it is as long as the rest, so each item is moved at most a
// few times whatever the pattern of drops. Items also have positions
// counted from the first item ever held, which stay valid across cuts.
template <class T>
class TTrimmedVector {
public:
    std::size_t size() const { return m_items.size() - m_front; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t index) { return m_items[m_front + index]; }
    const T& operator[](std::size_t index) const { return m_items[m_front + index]; }
    T& back() { return m_items.back(); }
    const T& back() const { return m_items.back(); }
    const T* data() const { return m_items.data() + m_front; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        return m_items.emplace_back(static_cast<Args&&>(args)...);
    }
    template <class It>
    void append(It first, It last)
    {
        m_items.insert(m_items.end(), first, last);
    }
    void reserve(std::size_t count) { m_items.reserve(m_front + count); }
    void clear()
    {
        m_items.clear();
        m_front = 0;
        m_dropped = 0;
    }

    // Positions: the first live item is at Begin(), one past the last at End().
    std::uint64_t Begin() const { return m_dropped; }
    std::uint64_t End() const { return m_dropped + size(); }
    const T& At(std::uint64_t position) const { return (*this)[static_cast<std::size_t>(position - m_dropped)]; }
    T& At(std::uint64_t position) { return (*this)[static_cast<std::size_t>(position - m_dropped)]; }

    // The first count items go.
    void DropFront(std::size_t count)
    {
        m_front += count;
        m_dropped += count;
        if (m_front >= m_items.size() - m_front) {
            m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_front));
            m_front = 0;
        }
    }
    // Every item before the position goes.
    void DropBefore(std::uint64_t position) { DropFront(static_cast<std::size_t>(position - m_dropped)); }

private:
    std::vector<T> m_items;
    std::size_t m_front = 0;
    std::uint64_t m_dropped = 0;
};

} // namespace advloglist
