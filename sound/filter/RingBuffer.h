#pragma once

#include <cstdint>
#include <vector>

namespace zure {

// A line of the smallest power of two of samples not below its count,
// indexed modulo its size from a moving position.
class CRingBuffer {
public:
    explicit CRingBuffer(std::uint32_t count = 0, float fill = 0.0f)
    {
        std::uint32_t mask = 0;
        for (std::uint32_t rest = count > 0 ? count - 1 : 0; rest != 0; rest >>= 1)
            mask = 2 * mask + 1;
        m_count = count;
        m_mask = mask;
        m_samples.assign(static_cast<std::size_t>(mask) + 1, fill);
    }

    float& At(std::int64_t offset) { return m_samples[static_cast<std::size_t>((m_position + offset) & m_mask)]; }
    void Advance(std::int64_t by) { m_position = (m_position + by) & m_mask; }
    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetSize() const { return m_mask + 1; }

private:
    std::int64_t m_position = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_mask = 0;
    std::vector<float> m_samples;
};

} // namespace zure
