/*
 * Decides whether pictures and views of a given size may be made, and logs the reason for each
 * refusal. A view is tested in turn for a size of at least 1 x 1, for one picture's limits, and
 * for the pixels its pictures hold together.
 */
#include "foundation/graphics/SurfaceLimit.h"

#include "foundation/debuglog/DebugLog.h"

#include <string>

namespace graphics {

namespace {

// False, with the log line that names the thing refused and why.
bool Refuse(std::string_view what, std::int64_t width, std::int64_t height, const std::string& why)
{
    WriteDebugLogLine("graphics: a " + std::string(what) + " of " + std::to_string(width) + " x " +
                      std::to_string(height) + " is refused: " + why);
    return false;
}

std::int64_t PowerOfTwoAtLeast(std::int64_t value)
{
    std::int64_t power = 1;
    // The cap stops the doubling at 2^30, so a larger value gets a power below itself; 720 gives
    // 1024, and 1 or less gives 1.
    while (power < value && power < (std::int64_t{1} << 30))
        power <<= 1;
    return power;
}

} // namespace

bool AcceptSurfaceSize(std::int64_t width, std::int64_t height, std::string_view what)
{
    return IsWithinSurfaceLimit(width, height) ||
           Refuse(what, width, height,
                  "one picture is at most " + std::to_string(kMaxSurfaceSide) + " pixels a side and " +
                      std::to_string(kMaxSurfaceArea) + " pixels in all");
}

bool AcceptPicturesArea(std::string_view what, std::int64_t width, std::int64_t height, std::int64_t pixels)
{
    // A negative count stands for a picture that is too large by itself, so it is logged with its
    // own reason.
    return IsPicturesAreaWithinLimit(pixels) ||
           Refuse(what, width, height,
                  pixels < 0 ? "one of its pictures would pass one picture's limits"
                             : "its pictures would hold " + std::to_string(pixels) + " pixels, more than one picture's " +
                                   std::to_string(kMaxSurfaceArea));
}

SPictureSize ViewTextureSize(std::int64_t width, std::int64_t height)
{
    const SPictureSize rounded{PowerOfTwoAtLeast(width), PowerOfTwoAtLeast(height)};
    // Both sides fall back together: 1280 x 720 rounds to 2048 x 1024, and were that past the
    // limit, the texture would be exactly 1280 x 720.
    return IsWithinSurfaceLimit(rounded.width, rounded.height) ? rounded : SPictureSize{width, height};
}

bool AcceptViewSize(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1)
        return Refuse("view", width, height, "a view is at least 1 x 1 pixels");
    if (!AcceptSurfaceSize(width, height, "view"))
        return false;
    // The texture enters the total at the size ViewTextureSize picks, which can be larger than the
    // view.
    const std::int64_t pixels = ViewPicturesPixels(width, height, ViewTextureSize(width, height));
    return pixels <= kMaxViewPixels ||
           Refuse("view", width, height,
                  "its texture, present and captures would hold " + std::to_string(pixels) +
                      " pixels together, more than a view's " + std::to_string(kMaxViewPixels));
}

} // namespace graphics
