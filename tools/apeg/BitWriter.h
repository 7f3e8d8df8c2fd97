#pragma once

#include "images/apeg/ApegCodeTables.h"

#include <cstdint>
#include <vector>

namespace apegtool {

// Writes bits most significant first into a byte vector.
class CBitWriter {
public:
    void Write(std::uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_current = static_cast<std::uint8_t>(m_current << 1 | ((bits >> i) & 1));
            if (++m_used == 8) {
                m_bytes.push_back(m_current);
                m_current = 0;
                m_used = 0;
            }
        }
    }
    void Write(const apeg::SVlcCode& code) { Write(code.bits, code.length); }
    void WriteBytes(const std::vector<std::uint8_t>& bytes)
    {
        for (std::uint8_t b : bytes)
            Write(b, 8);
    }
    // The bytes written, the last one filled with zero bits.
    std::vector<std::uint8_t> Finish()
    {
        if (m_used > 0)
            Write(0, 8 - m_used);
        return m_bytes;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_current = 0;
    int m_used = 0;
};

} // namespace apegtool
