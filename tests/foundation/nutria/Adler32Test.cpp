/*
 * Compares the checksum with zlib's own over many lengths, start offsets and starting values, and
 * prints the combination that disagrees.
 */
#include "foundation/nutria/Adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

std::uint32_t Reference(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(adler32_z(adler, bytes, size));
}

TEST(Adler32, AgreesWithZlibOverLengthsOffsetsAndStarts)
{
    // All 0xFF bytes drive every sum to its largest; the others vary.
    std::vector<std::uint8_t> ones(3u << 20, 0xFF);
    // The furthest read is offset 7 plus size 69999, 70006 bytes, so this buffer covers every
    // case.
    std::vector<std::uint8_t> mixed(70016);
    std::uint32_t x = 7;
    for (auto& b : mixed) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    for (const std::vector<std::uint8_t>* bytes : {&ones, &mixed}) {
        for (std::size_t size : {0, 1, 15, 16, 17, 31, 5552, 5553, 16383, 16384, 16385, 65536, 69999}) {
            for (std::size_t offset : {0, 1, 7}) {
                // 0xFFF0FFF0 sets both 16-bit halves to 65520, one below the modulus 65521, the
                // largest a reduced sum can be; the last start, 0x5678, leaves the high half zero.
                for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u & 0xFFFFu}) {
                    EXPECT_EQ(nutria::Adler32(start, bytes->data() + offset, size),
                              Reference(start, bytes->data() + offset, size))
                        << size << " at " << offset << " from " << start;
                }
            }
        }
    }
    EXPECT_EQ(nutria::Adler32(1, ones.data(), ones.size()), Reference(1, ones.data(), ones.size()));
}

} // namespace
