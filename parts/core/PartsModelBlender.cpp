/*
 * Gathers what decides how a part is drawn, such as colours, alpha, filters, clip, alpha clipper,
 * camera and transform, by folding a parent's state or a part's own model values into a blender.
 * BlendParent and ApplyModel share one fold for colours and filters, then each treats the
 * transform and the clipper in its own way. The methods that change a blender set its stamp to 0,
 * a value NewStamp does not hand out. Comparisons go by the bits of the floats, so that equal
 * means unchanged. The functions at the end carry a part's rectangle through the finished
 * transform for hit tests.
 */
#include "parts/core/PartsModelBlender.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/OriginMode.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/Projection.h"
#include "parts/core/SameBlenderValues.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

constexpr float kOneIn255 = 0.003921569f;

// Add colours are summed without clamping to 0..255; only the int range
// bounds them.
int AddChannels(int a, int b)
{
    // The sum is taken in 64 bits because two ints can overflow: 200 + 100 stays 300, while
    // INT_MAX + 1 stays INT_MAX.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

SPartsColor MultiplyColors(const SPartsColor& a, const SPartsColor& b)
{
    return {MultiplyColorChannel(a.r, b.r), MultiplyColorChannel(a.g, b.g), MultiplyColorChannel(a.b, b.b)};
}

SPartsColor AddColors(const SPartsColor& a, const SPartsColor& b)
{
    return {AddChannels(a.r, b.r), AddChannels(a.g, b.g), AddChannels(a.b, b.b)};
}

bool NearlyEqual(float a, float b)
{
    // The tolerance is absolute. From 2 upwards neighbouring floats lie further apart than this,
    // so there only equal values pass.
    return std::fabs(a - b) <= 1.1920929e-7f;
}

bool SameBits(float a, float b)
{
    // Unlike ==, this tells 0 from -0 and finds a NaN equal to the same NaN, so an untouched value
    // always counts as the same.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameTransform(const SPartsTransform& a, const SPartsTransform& b)
{
    return SameBits(a.centreX, b.centreX) && SameBits(a.centreY, b.centreY) &&
           std::memcmp(a.matrix.m, b.matrix.m, sizeof(a.matrix.m)) == 0 && a.verticalFlip == b.verticalFlip &&
           a.horizontalFlip == b.horizontalFlip && SameBits(a.scaleX, b.scaleX) && SameBits(a.scaleY, b.scaleY) &&
           a.rotated == b.rotated;
}

// Shared by all blenders of the process; 0 means that no stamp has been given yet.
std::atomic<std::uint64_t> g_lastStamp{0};

} // namespace

int MultiplyColorChannel(int a, int b)
{
    // The product is formed in 64 bits so that large channels cannot overflow. 128 with 128 gives
    // 16384 / 255 = 64.25, cut to 64; 255 leaves a channel of 0 to 255 unchanged.
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    return TruncateFloatToInt(static_cast<float>(product) * kOneIn255);
}

bool IsSameValues(const SPartsModelValues& a, const SPartsModelValues& b)
{
    // Floats by their bits.
    constexpr std::size_t kGapless = offsetof(SPartsModelValues, horizontalFlip);
    // memcmp would also compare padding bytes, whose content is not defined. A field added before
    // horizontalFlip must be added to this sum too, or the build stops.
    static_assert(kGapless == 7 * sizeof(float) + 7 * sizeof(int) + 2 * sizeof(SPartsColor) + sizeof(SPartsRect) +
                                 sizeof(IAlphaClipperPart*),
                  "the values before the flags must lie without gaps");
    // The flags are compared one by one, outside the block of bytes, so padding around them does
    // not matter.
    return std::memcmp(&a, &b, kGapless) == 0 && a.horizontalFlip == b.horizontalFlip &&
           a.verticalFlip == b.verticalFlip && a.shown == b.shown;
}

std::uint64_t CPartsModelBlender::NewStamp()
{
    // fetch_add returns the count before the addition, so stamps start at 1 and stay apart from
    // the 0 of a changed blender. Relaxed order is enough: the number only has to be unique and
    // guards no other data.
    return g_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t CPartsModelBlender::GetLastStamp()
{
    return g_lastStamp.load(std::memory_order_relaxed);
}

bool CPartsModelBlender::IsSameAs(const CPartsModelBlender& other) const
{
    // A blender without a camera of its own equals none, not even itself, although GetProjection
    // would give it the default one.
    if (!m_projection || !other.m_projection)
        return false;
    const CProjection& p = *m_projection;
    const CProjection& q = *other.m_projection;
    // A camera is made from its size and field of view alone.
    if (&p != &q && (p.GetWidth() != q.GetWidth() || p.GetHeight() != q.GetHeight() ||
                     !SameBits(p.GetFieldOfView(), q.GetFieldOfView())))
        return false;
    return HaveSameBlenderValues(*this, other);
}

bool HaveSameBlenderValues(const CPartsModelBlender& a, const CPartsModelBlender& b)
{
    // Neither camera nor stamp is compared here; IsSameAs adds the camera. The clip rectangle
    // counts even while clipping is off, so a leftover one makes two blenders differ. The surface
    // is compared besides the clipper, as one part can change its picture.
    return SameTransform(a.transform, b.transform) && a.displayArea == b.displayArea &&
           a.clipEnabled == b.clipEnabled && a.clip == b.clip && a.originMode == b.originMode &&
           a.multiplyColor == b.multiplyColor && a.addColor == b.addColor && a.drawFilter == b.drawFilter &&
           a.textureFiltering == b.textureFiltering && a.textureAddressing == b.textureAddressing &&
           a.alpha == b.alpha && a.shown == b.shown && a.messageWindowShown == b.messageWindowShown &&
           SameBits(a.messageWindowColorRate, b.messageWindowColorRate) &&
           SameBits(a.messageWindowAlphaRate, b.messageWindowAlphaRate) &&
           a.GetAlphaClipper() == b.GetAlphaClipper() && a.GetAlphaClipperSurface() == b.GetAlphaClipperSurface();
}

void CPartsModelBlender::BlendParent(const CPartsModelBlender& parent)
{
    // The parent's display area and origin mode replace those here, and its alpha clipper does so
    // only if it has one, together with the surface it already holds. The parent's clip rectangle
    // is not taken over.
    m_stamp.value = 0;
    FoldColorsAndFilters(parent.multiplyColor, parent.addColor, parent.alpha, parent.shown, parent.drawFilter,
                         parent.textureFiltering, parent.textureAddressing);
    displayArea = parent.displayArea;
    originMode = parent.originMode;
    if (parent.m_alphaClipper) {
        m_alphaClipper = parent.m_alphaClipper;
        m_alphaClipperSurface = parent.m_alphaClipperSurface;
    }
    transform.Combine(parent.transform);
}

void CPartsModelBlender::ApplyModel(const SPartsModelValues& values, CKeptTransformStep* kept)
{
    m_stamp.value = 0;
    FoldColorsAndFilters(values.multiplyColor, values.addColor, values.alpha, values.shown, values.drawFilter,
                         values.textureFiltering, values.textureAddressing);
    originMode = values.originMode;
    displayArea = values.displayArea;
    // Without a clipper in the values the present one stays, but it still goes through
    // SetAlphaClipper so that its surface is fetched anew.
    SetAlphaClipper(values.alphaClipper ? values.alphaClipper : m_alphaClipper.Get());
    transform.ApplyStep(values.x, values.y, GetProjection(), values.scaleX, values.scaleY, values.rotationX,
                        values.rotationY, values.rotationZ, values.originX, values.originY, values.horizontalFlip,
                        values.verticalFlip, kept);
}

void CPartsModelBlender::FoldColorsAndFilters(const SPartsColor& upperMultiply, const SPartsColor& upperAdd,
                                              int upperAlpha, bool upperShown, int upperDrawFilter,
                                              int upperTextureFiltering, int upperTextureAddressing)
{
    // Does not reset the stamp; both callers do so first. Each multiplication drops the fraction,
    // so the loss adds up over the levels: alpha 128 under 128 gives 64, and under another 128
    // gives 32.
    multiplyColor = MultiplyColors(upperMultiply, multiplyColor);
    addColor = AddColors(upperAdd, addColor);
    alpha = MultiplyColorChannel(upperAlpha, alpha);
    // Something hidden at one level stays hidden, whatever is folded in later.
    shown = shown && upperShown;
    // A filter of 0 takes what is already there.
    if (upperDrawFilter != 0)
        drawFilter = upperDrawFilter;
    // Texture filtering 0 above turns it off below; addressing 1 (repeat)
    // holds for everything below.
    textureFiltering = upperTextureFiltering != 0 ? textureFiltering : 0;
    if (upperTextureAddressing == 1)
        textureAddressing = 1;
}

void CPartsModelBlender::SetAlphaClipper(IAlphaClipperPart* part)
{
    m_stamp.value = 0;
    m_alphaClipper.Reset(part);
    // The surface is asked afresh: the part may show another picture now.
    m_alphaClipperSurface.Reset(part ? part->GetAlphaClipperSurface() : nullptr);
}

void CPartsModelBlender::IntersectClip(const SPartsRect& rectangle)
{
    m_stamp.value = 0;
    // With no clip yet, the rectangle is taken as it is; there is nothing to intersect it with.
    if (!clipEnabled) {
        clip = rectangle;
        clipEnabled = true;
        return;
    }
    // The far edges are worked out before clip.x and clip.y move, and in 64 bits because x + width
    // can exceed an int. A clip at x 10, width 100, with a rectangle at x 50, width 200, gives
    // right 110, x 50 and width 60.
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(clip.x) + clip.width,
                                                      static_cast<std::int64_t>(rectangle.x) + rectangle.width);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(clip.y) + clip.height,
                                                       static_cast<std::int64_t>(rectangle.y) + rectangle.height);
    clip.x = std::max(clip.x, rectangle.x);
    clip.y = std::max(clip.y, rectangle.y);
    // Rectangles that do not meet leave a negative size: 0 to 10 with 30 to 40 gives x 30, width
    // -20. Clipping stays enabled, and further intersections cannot make the size positive again,
    // so readers must take such a clip as empty.
    clip.width = static_cast<int>(std::clamp<std::int64_t>(right - clip.x, INT_MIN, INT_MAX));
    clip.height = static_cast<int>(std::clamp<std::int64_t>(bottom - clip.y, INT_MIN, INT_MAX));
}

void CPartsModelBlender::ClearClipAndAlphaClipper()
{
    m_stamp.value = 0;
    clipEnabled = false;
    // The rectangle is emptied as well as switched off, because HaveSameBlenderValues compares it
    // either way.
    clip = {};
    m_alphaClipper.Reset();
    m_alphaClipperSurface.Reset();
}

void CPartsModelBlender::ResetUnlinked(const SPartsTransform& newTransform, bool alphaLinked, bool addColorLinked,
                                       bool multiplyColorLinked, bool drawFilterLinked)
{
    m_stamp.value = 0;
    // The values set here are the neutral ones of FoldColorsAndFilters: 255 for multiplying and
    // alpha, 0 for adding and the draw filter. The transform is replaced whatever the links, and
    // the remaining state is left alone.
    if (!multiplyColorLinked)
        multiplyColor = {255, 255, 255};
    if (!addColorLinked)
        addColor = {0, 0, 0};
    if (!drawFilterLinked)
        drawFilter = 0;
    if (!alphaLinked)
        alpha = 255;
    transform = newTransform;
}

void CPartsModelBlender::CopyLinked(const CPartsModelBlender& other, const SPartsTransform& newTransform,
                                    bool alphaLinked, bool addColorLinked, bool multiplyColorLinked,
                                    bool drawFilterLinked)
{
    m_stamp.value = 0;
    // The counterpart of ResetUnlinked: linked values come from the other blender, and unlinked
    // ones keep what is here. Both take the four flags in the order alpha, add, multiply, filter,
    // which the compiler cannot check.
    if (multiplyColorLinked)
        multiplyColor = other.multiplyColor;
    if (addColorLinked)
        addColor = other.addColor;
    if (drawFilterLinked)
        drawFilter = other.drawFilter;
    if (alphaLinked)
        alpha = other.alpha;
    transform = newTransform;
}

const CProjection& CPartsModelBlender::GetProjection() const
{
    // The reference may end with the next SetProjection, so it should not be kept across one.
    return m_projection ? *m_projection : GetDefaultProjection();
}

void CPartsModelBlender::SetProjection(const CProjection& projection)
{
    m_stamp.value = 0;
    // An equal camera keeps the present object, though the stamp is reset all the same. The
    // transform is not converted to a new camera, so set the camera before the steps that pass
    // GetProjection to the transform.
    if (m_projection && m_projection->GetWidth() == projection.GetWidth() &&
        m_projection->GetHeight() == projection.GetHeight() &&
        NearlyEqual(m_projection->GetNear(), projection.GetNear()) &&
        NearlyEqual(m_projection->GetFar(), projection.GetFar()) &&
        NearlyEqual(m_projection->GetFieldOfView(), projection.GetFieldOfView()))
        return;
    // A new object is made instead of changing the old one, which others may share.
    m_projection = std::make_shared<const CProjection>(projection);
}

void CPartsModelBlender::Translate(float x, float y)
{
    m_stamp.value = 0;
    transform.Translate(x, y, GetProjection());
}

void PartRectScreenQuad(const CPartsModelBlender& blender, int width, int height, SScreenPoint (&corners)[4])
{
    const float left = static_cast<float>(OriginOffsetX(blender.originMode, width));
    const float top = static_cast<float>(OriginOffsetY(blender.originMode, height));
    const float right = left + static_cast<float>(width);
    const float bottom = top + static_cast<float>(height);
    // The order top left, top right, bottom left, bottom right is what IsPointInQuad expects when
    // it splits the quad along the diagonal from corner 1 to corner 2.
    corners[0] = {left, top};
    corners[1] = {right, top};
    corners[2] = {left, bottom};
    corners[3] = {right, bottom};
    // The corners are overwritten in place with screen pixels; the vanishing point is the screen
    // origin.
    TransformQuadToScreen(corners, 0.0f, 0.0f, blender.transform.matrix, blender.GetProjection());
}

bool IsPointInPartRect(float x, float y, const CPartsModelBlender& blender, int width, int height)
{
    // A width of 0 would put the corners on one line, where the side tests of IsPointInTriangle
    // come to 0 and reject nothing. Only the rectangle is tested here; the clip and the shown flag
    // are left to the caller.
    if (width < 1 || height < 1)
        return false;
    SScreenPoint corners[4];
    PartRectScreenQuad(blender, width, height, corners);
    return IsPointInQuad(x, y, corners);
}

} // namespace partsengine
