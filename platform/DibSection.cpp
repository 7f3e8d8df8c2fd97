/*
 * Checks a bitmap header, allocates the pixel memory it describes, and keeps track of which bitmap
 * a memory context draws into.
 */
#include "platform/DibSection.h"

#include <cstdlib>

namespace platform {

namespace {

// Far beyond any screen or glyph page; a header asking for more is damaged.
constexpr std::int64_t kMaxBytes = std::int64_t(1) << 30;

bool IsSupportedDepth(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

CDibSection::CDibSection(const SBitmapInfo& info, int stride, int rows)
    : m_info(info), m_stride(stride), m_rows(rows), m_bits(static_cast<std::size_t>(stride) * rows)
{
}

std::unique_ptr<CDibSection> CDibSection::Create(const SBitmapInfo& info)
{
    const SBitmapInfoHeader& header = info.header;
    // INT32_MIN is refused because its magnitude does not fit the int that holds the row count.
    if (header.size != sizeof(SBitmapInfoHeader) || header.planes != 1 || !IsSupportedDepth(header.bitCount) ||
        header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return nullptr;
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // gives 4 words, so 16 bytes and not 15.
    const std::int64_t stride = (std::int64_t(header.width) * header.bitCount + 31) / 32 * 4;
    const std::int64_t rows = std::llabs(header.height);
    if (stride * rows > kMaxBytes)
        return nullptr;
    return std::unique_ptr<CDibSection>(new CDibSection(info, static_cast<int>(stride), static_cast<int>(rows)));
}

// Only the pointer is kept, so the bitmap must outlive its selection. Passing the returned one
// back restores the earlier state.
CDibSection* CMemoryDC::Select(CDibSection* bitmap)
{
    CDibSection* previous = m_selected;
    m_selected = bitmap;
    return previous;
}

} // namespace platform
