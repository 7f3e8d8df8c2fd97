#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Device-independent bitmaps as GDI lays them out, and the memory device
// context that text and pictures are drawn into them through.
namespace platform {

struct SBitmapInfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    // Negative: rows run top-down.
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(SBitmapInfoHeader) == 40);

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

struct SRgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// The header and the colour table behind it: the palette of an 8-bit
// bitmap, or in its first three entries the red, green and blue masks of a
// BI_BITFIELDS one.
struct SBitmapInfo {
    SBitmapInfoHeader header;
    SRgbQuad colors[256];
};

// Pixel memory laid out as a bitmap header says, zero at first: rows of
// whole 32-bit words, as many as the height's magnitude.
class CDibSection {
public:
    // Null for headers that are not 40 bytes, one plane, 8, 16, 24 or 32
    // bits with a positive width and a height, or that need more memory
    // than a bitmap may have.
    static std::unique_ptr<CDibSection> Create(const SBitmapInfo& info);

    std::uint8_t* GetBits() { return m_bits.data(); }
    std::size_t GetSize() const { return m_bits.size(); }
    int GetStride() const { return m_stride; }
    int GetRows() const { return m_rows; }
    const SBitmapInfo& GetInfo() const { return m_info; }

private:
    CDibSection(const SBitmapInfo& info, int stride, int rows);

    SBitmapInfo m_info;
    int m_stride;
    int m_rows;
    std::vector<std::uint8_t> m_bits;
};

// What is drawn through the context lands in the bitmap selected into it.
class CMemoryDC {
public:
    // The bitmap that was selected before (null for none).
    CDibSection* Select(CDibSection* bitmap);
    CDibSection* GetSelected() const { return m_selected; }

private:
    CDibSection* m_selected = nullptr;
};

} // namespace platform
