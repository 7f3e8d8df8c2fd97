/*
 * Turns a window on an X display into RGBA pixels that a test can check. CaptureWindowWhen runs
 * xwd again and again, and ReadXwd parses each dump into a bitmap that stays without pixels when
 * the dump is unusable, so a failed capture counts as a picture that is not right yet.
 * ShownInClient is arithmetic beside them: it tells where in such a picture a rectangle of the
 * view lies.
 */
#include "tests/host/WindowCapture.h"

#include "tests/host/VirtualScreen.h"

#include <fstream>
#include <iterator>
#include <thread>

namespace hosttest {

SBitmap ReadXwd(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    SBitmap bitmap;
    // The header fields read below all lie within the first 100 bytes, so a shorter file is
    // refused before any of them is read.
    if (bytes.size() < 100 || BigEndian32(bytes, 44) != 32)
        return bitmap;
    const int width = int(BigEndian32(bytes, 16));
    const int height = int(BigEndian32(bytes, 20));
    // The pixels follow the header, whose length is its first field, and a colour table of 12
    // bytes an entry: a 100-byte header and 256 entries put them at 3172.
    const std::size_t start = BigEndian32(bytes, 0) + 12 * std::size_t(BigEndian32(bytes, 76));
    const std::size_t stride = BigEndian32(bytes, 48);
    if (width <= 0 || height <= 0 || stride < 4 * std::size_t(width) ||
        start + std::size_t(height) * stride > bytes.size())
        return bitmap;
    const bool leastFirst = BigEndian32(bytes, 28) == 0;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * stride + 4 * std::size_t(x);
            std::uint32_t pixel = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t byte = static_cast<unsigned char>(bytes[at + std::size_t(i)]);
                pixel |= leastFirst ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            std::uint8_t* out = &bitmap.rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // The value holds red in bits 16 to 23, green in 8 to 15 and blue lowest; its top byte
            // is dropped and the pixel made opaque.
            out[0] = std::uint8_t(pixel >> 16), out[1] = std::uint8_t(pixel >> 8), out[2] = std::uint8_t(pixel);
            out[3] = 255;
        }
    return bitmap;
}

SBitmap CaptureWindowWhen(const std::string& xwd, const std::string& display, const std::string& window,
                          const std::string& path, int width, int height,
                          const std::function<bool(const SBitmap&)>& ok, std::chrono::seconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    SBitmap shot;
    // The first round runs whatever the time, so even a limit of zero takes one picture.
    for (bool first = true; first || std::chrono::steady_clock::now() < end; first = false) {
        if (!first)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WaitForProcess(SpawnQuietly({xwd, "-display", display, "-id", window, "-silent", "-out", path}));
        shot = ReadXwd(path);
        if (shot.width == width && shot.height == height && ok(shot))
            break;
    }
    return shot;
}

std::array<int, 4> ShownInClient(const std::array<int, 4>& inView, int viewWidth, int viewHeight, int width,
                                 int height)
{
    // Cross-multiplied to compare the shapes without fractions. A view of 800 x 600 in 1920 x 1080
    // gives 864000 < 1152000, so the height is filled, the width shown is 1440 and the left bar is
    // 240; the view's x 400 lands at 960.
    const bool wider = height * viewWidth < width * viewHeight;
    const int shownWidth = wider ? height * viewWidth / viewHeight : width;
    const int shownHeight = wider ? height : width * viewHeight / viewWidth;
    const int left = (width - shownWidth) / 2;
    const int top = (height - shownHeight) / 2;
    return {left + inView[0] * shownWidth / viewWidth, top + inView[1] * shownHeight / viewHeight,
            left + inView[2] * shownWidth / viewWidth, top + inView[3] * shownHeight / viewHeight};
}

} // namespace hosttest
