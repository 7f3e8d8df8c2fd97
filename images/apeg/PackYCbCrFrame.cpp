/*
 * Converts a planar frame of 16-bit samples into interleaved 32-bit pixels, clamping on the way.
 * Rows are handled in three bands: those with chroma of their own, two that repeat the chroma of
 * the row above, and the rest with luma only.
 */
#include "images/apeg/PackYCbCrFrame.h"

#include <algorithm>
#include <cstring>

namespace apeg {

namespace {

inline std::uint8_t Luma(int v) { return static_cast<std::uint8_t>(std::clamp(v, 16, 235)); }
inline std::uint8_t Chroma(int v) { return static_cast<std::uint8_t>(std::clamp(v, 16, 240)); }

} // namespace

void PackYCbCrFrame(const SApegFrame& frame, std::uint8_t* pixels, std::ptrdiff_t pitch, std::uint32_t width,
                    std::uint32_t height)
{
    const std::uint32_t w16 = frame.paddedWidth, h16 = frame.paddedHeight;
    // A smaller frame leaves the target untouched; past this check hw and hh are at least 8, so hw
    // - 1 and the row above exist.
    if (w16 < 16 || h16 < 16)
        return;
    const std::uint32_t hw = w16 / 2, hh = h16 / 2;
    const std::uint32_t columns = std::min(width, w16), rows = std::min(height, h16);
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(r) * pitch;
        const std::int16_t* y = frame.y.data() + static_cast<std::size_t>(r) * w16;
        if (r < hh) {
            const std::int16_t* cb = frame.cb.data() + static_cast<std::size_t>(r) * hw;
            const std::int16_t* cr = frame.cr.data() + static_cast<std::size_t>(r) * hw;
            for (std::uint32_t c = 0; c < columns; ++c) {
                // With w16 = 32, hw is 16: columns 16 and 17 reuse chroma sample 15, and from
                // column 18 on chroma is 0.
                const std::uint32_t chroma = c < hw ? c : hw - 1;
                const bool hasChroma = c < hw + 2;
                out[4 * c] = Luma(y[c]);
                out[4 * c + 1] = hasChroma ? Chroma(cb[chroma]) : 0;
                out[4 * c + 2] = hasChroma ? Chroma(cr[chroma]) : 0;
                out[4 * c + 3] = 255;
            }
        } else if (r < hh + 2) {
            // Rows must be written top down, since row hh copies from hh - 1 and row hh + 1 from
            // the copy. The three bytes are Cb, Cr and alpha.
            const std::uint8_t* above = out - pitch;
            for (std::uint32_t c = 0; c < columns; ++c) {
                out[4 * c] = Luma(y[c]);
                std::memcpy(out + 4 * c + 1, above + 4 * c + 1, 3);
            }
        } else {
            for (std::uint32_t c = 0; c < columns; ++c) {
                out[4 * c] = Luma(y[c]);
                out[4 * c + 1] = 0;
                out[4 * c + 2] = 0;
                out[4 * c + 3] = 255;
            }
        }
    }
}

} // namespace apeg
