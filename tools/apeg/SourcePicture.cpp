/*
 * Turns packed 8-bit RGB into padded YCbCr planes with halved chroma, and cuts such frames back to
 * tight 8-bit planes. The RGB comes from a PNG or from a computed pattern; both give rows without
 * gaps, the layout the conversion indexes. The way back works on the frame's planes alone and
 * makes no RGB. No state is kept between calls.
 */
#include "tools/apeg/SourcePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>

namespace apegtool {

SSourcePicture FromRgb(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    SSourcePicture picture;
    // Allocate comes first, because the padded sizes that drive the loops are read from the
    // picture afterwards. The 2 x 2 averaging further down relies on both being even.
    picture.Allocate(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    const int w16 = static_cast<int>(picture.paddedWidth), h16 = static_cast<int>(picture.paddedHeight);
    std::vector<double> cb(static_cast<std::size_t>(w16) * h16), cr(cb.size());
    for (int y = 0; y < h16; ++y) {
        for (int x = 0; x < w16; ++x) {
            // The min calls do the padding: with width 20 and a padded width of 32, columns 20 to
            // 31 read column 19. Width and height must be at least 1.
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(std::min(y, height - 1)) * width +
                                                  std::min(x, width - 1)) * 3;
            const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
            const std::size_t at = static_cast<std::size_t>(y) * w16 + x;
            // White gives 16 + 219 = 235 and black gives 16. The chroma factors cancel for greys,
            // which leaves 128.
            picture.y[at] = static_cast<std::int16_t>(std::lround(16 + 65.481 * r + 128.553 * g + 24.966 * b));
            cb[at] = 128 - 37.797 * r - 74.203 * g + 112.0 * b;
            cr[at] = 128 + 112.0 * r - 93.786 * g - 18.214 * b;
        }
    }
    const int cw = w16 / 2;
    for (int y = 0; y < h16 / 2; ++y) {
        for (int x = 0; x < cw; ++x) {
            const std::size_t a = static_cast<std::size_t>(2 * y) * w16 + 2 * x;
            const std::size_t at = static_cast<std::size_t>(y) * cw + x;
            // Chroma stays in doubles up to here, so it is rounded once, after averaging.
            picture.cb[at] = static_cast<std::int16_t>(std::lround((cb[a] + cb[a + 1] + cb[a + w16] + cb[a + w16 + 1]) / 4));
            picture.cr[at] = static_cast<std::int16_t>(std::lround((cr[a] + cr[a + 1] + cr[a + w16] + cr[a + w16 + 1]) / 4));
        }
    }
    return picture;
}

bool ReadPngRgb(const std::string& path, std::vector<std::uint8_t>& rgb, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set between the two read calls: it makes libpng convert to three bytes a pixel, and
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

std::vector<std::uint8_t> PatternRgb(int width, int height, int index)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // The background drifts right by 1.5 pixels a picture, the disc moves
    // down-left by half a pixel, the bar up by 2.5 pixels.
    const double shift = 1.5 * index;
    const double discX = width * 0.6 - 0.5 * index, discY = height * 0.4 + 0.5 * index;
    const double radius = std::max(4.0, std::min(width, height) * 0.2);
    const double barY = height * 0.8 - 2.5 * index;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = x - shift;
            double r = 128 + 90 * std::sin(u * 0.09) * std::cos(y * 0.07);
            double g = 128 + 80 * std::cos(u * 0.05 + y * 0.03);
            double b = 96 + 0.5 * y + 20 * std::sin((u + y) * 0.11);
            const double dx = x - discX, dy = y - discY;
            // The shading follows dx and dy, so it travels with the disc.
            if (dx * dx + dy * dy < radius * radius) {
                r = 230 - dy;
                g = 60 + dx;
                b = 40;
            }
            // Tested last, so the bar covers the disc. With height 240 it fills rows 190 to 194 in
            // picture 0 and 187 to 192 in picture 1.
            if (std::abs(y - barY) < 3) {
                r = 20;
                g = 20 + (x % 32) * 6;
                b = 200;
            }
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(std::clamp(std::lround(r), 0L, 255L));
            p[1] = static_cast<std::uint8_t>(std::clamp(std::lround(g), 0L, 255L));
            // Background blue grows with y: at row 400 it is at least 276 and is cut to 255.
            p[2] = static_cast<std::uint8_t>(std::clamp(std::lround(b), 0L, 255L));
        }
    }
    return rgb;
}

SPlanes8 ToPlanes8(const apeg::SApegFrame& frame, int width, int height)
{
    SPlanes8 planes;
    // Rows are stepped by the padded width, though only the picture's columns are copied.
    const int w16 = static_cast<int>(frame.paddedWidth), cw16 = w16 / 2;
    auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            planes.y.push_back(clamp(frame.y[static_cast<std::size_t>(y) * w16 + x]));
    // Odd sizes round up: width 5 keeps 3 chroma columns.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            planes.cb.push_back(clamp(frame.cb[static_cast<std::size_t>(y) * cw16 + x]));
            planes.cr.push_back(clamp(frame.cr[static_cast<std::size_t>(y) * cw16 + x]));
        }
    }
    return planes;
}

} // namespace apegtool
