#pragma once

#include <cstdint>
#include <string_view>

namespace graphics {

// No picture is made wider or taller than this: no texture is larger, and a
// size read from damaged data or asked for by a script must not have the
// engine allocate gigabytes for it.
inline constexpr int kMaxSurfaceSide = 16384;

// Nor does one picture hold more pixels than this, 256 MiB at four bytes a
// pixel (8192 x 8192, or any shape of that area): two sides at their limit
// would make a picture of a gigabyte, far larger than any view, and what
// builds it costs several times that.
inline constexpr std::int64_t kMaxSurfaceArea = std::int64_t{8192} * 8192;

// Whether a picture of the size stays within the limits. Sizes below 1 make
// no picture at all and pass; what they mean is the caller's business.
constexpr bool IsWithinSurfaceLimit(std::int64_t width, std::int64_t height)
{
    return width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           (width < 1 || height < 1 || width * height <= kMaxSurfaceArea);
}

// IsWithinSurfaceLimit for a size that a record or a script asks for: one
// that is refused leaves a log line naming it, as the size of a picture or
// of what is named (a "view").
bool AcceptSurfaceSize(std::int64_t width, std::int64_t height, std::string_view what = "picture");

// Whether pictures of the pixels together stay within one picture's area (a
// negative count: one of them alone passes the limits).
constexpr bool IsPicturesAreaWithinLimit(std::int64_t pixels)
{
    return pixels >= 0 && pixels <= kMaxSurfaceArea;
}

// For a thing of a size that makes several pictures of it: whether their
// pixels, together, stay within one picture's area (a negative count: one
// of them alone passes the limits). One that does not is refused with a log
// line naming the thing, its size and why.
bool AcceptPicturesArea(std::string_view what, std::int64_t width, std::int64_t height, std::int64_t pixels);

// The texture a view of the size is drawn into when the window shows it
// scaled: the smallest powers of two that hold it, unless rounding up would
// pass one picture's limits (a view of 10000 x 6000 would make one of
// 16384 x 8192); then the view's own size, which the device takes.
struct SPictureSize {
    std::int64_t width;
    std::int64_t height;
};
SPictureSize ViewTextureSize(std::int64_t width, std::int64_t height);

// The most pixels the pictures a view's size makes may hold together, 384
// MiB at four bytes a pixel. A view of 3840 x 2160 makes 92M; the largest
// taken (4096 x 2340, or 8192 x 1170) leaves a game with its captures, a
// screenshot and a thumbnail under 700 MB.
inline constexpr std::int64_t kMaxViewPixels = kMaxSurfaceArea * 3 / 2;

// The pixels of the pictures a view of the size makes, at most at once:
// its render texture and the texture's depth (ViewTextureSize), the
// window's present and its depth at the view's size, what a capture of it
// makes (a script's capture, a screenshot or a thumbnail: the target the
// scene is drawn into, its depth, the pixels read back and the picture they
// go to) and the script's copy of a capture.
constexpr std::int64_t ViewPicturesPixels(std::int64_t width, std::int64_t height, const SPictureSize& texture)
{
    return 2 * texture.width * texture.height + 7 * width * height;
}

// Whether a view of the size may be taken: at least 1 x 1, every picture of
// it within one picture's limits and all of them together within
// kMaxViewPixels. One that is not is refused with a log line naming its
// size and why.
bool AcceptViewSize(std::int64_t width, std::int64_t height);

} // namespace graphics
