#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/graphics/Surface.h"
#include "parts/core/AlphaClipperPart.h"
#include "parts/core/PartsTransform.h"
#include "parts/core/PartsValues.h"

#include <cstdint>
#include <memory>

namespace partsengine {

class CKeptTransformStep;
class CProjection;

// One part's values as the part update hands them to its blender, links
// and rates already applied.
struct SPartsModelValues {
    // Laid out without gaps up to the flags, so that two records compare
    // as bytes there (IsSameValues).
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    int originX = 0;
    int originY = 0;
    int originMode = 1;
    SPartsColor addColor{0, 0, 0};
    SPartsColor multiplyColor{255, 255, 255};
    int alpha = 255;
    int drawFilter = 0;
    int textureFiltering = 1;
    int textureAddressing = 0;
    SPartsRect displayArea;
    // Null for none.
    IAlphaClipperPart* alphaClipper = nullptr;
    bool horizontalFlip = false;
    bool verticalFlip = false;
    bool shown = true;
};

// One part's values as folded last frame: equal values (floats by their
// bits) fold into the same blender.
bool IsSameValues(const SPartsModelValues& a, const SPartsModelValues& b);

// Everything a part inherits from its ancestors, carried down the tree:
// transform, colours, alpha, visibility, clip, filters, the alpha clipper
// and the camera. A value: copies share the alpha clipper, its surface and
// the camera holder by reference.
//
// A blender a part keeps from frame to frame carries a stamp: two blenders
// with the same stamp other than 0 hold the same values, so what was
// worked out from one holds for the other. A copy starts without a stamp,
// and every operation that changes the blender drops it; the part sets it
// once its blender is complete.
class CPartsModelBlender {
public:
    // The camera a blender holds, shared between copies; none means the
    // engine's default camera.
    using SProjection = std::shared_ptr<const CProjection>;

    CPartsModelBlender() = default;
    virtual ~CPartsModelBlender() = default;
    CPartsModelBlender(const CPartsModelBlender&) = default;
    CPartsModelBlender(CPartsModelBlender&&) noexcept = default;
    CPartsModelBlender& operator=(const CPartsModelBlender&) = default;
    CPartsModelBlender& operator=(CPartsModelBlender&&) noexcept = default;

    // Folds a parent's state into this child's.
    void BlendParent(const CPartsModelBlender& parent);
    // Folds one part's own values into the state it got from its parent;
    // the part's kept step, when given, spares working out a matrix that
    // stayed the same.
    void ApplyModel(const SPartsModelValues& values, CKeptTransformStep* kept = nullptr);
    // The clip becomes the rectangle, or its overlap with the clip already
    // set (which may leave a width or height of 0 or below: nothing shows).
    void IntersectClip(const SPartsRect& rectangle);
    void ClearClipAndAlphaClipper();
    // For each link that is off the value goes back to its neutral one; then
    // the transform is taken.
    void ResetUnlinked(const SPartsTransform& newTransform, bool alphaLinked, bool addColorLinked,
                       bool multiplyColorLinked, bool drawFilterLinked);
    // For each link that is on the value is copied from other; then the
    // transform is taken.
    void CopyLinked(const CPartsModelBlender& other, const SPartsTransform& newTransform, bool alphaLinked,
                    bool addColorLinked, bool multiplyColorLinked, bool drawFilterLinked);

    // The held camera, or the engine's default.
    const CProjection& GetProjection() const;
    const SProjection& GetProjectionHolder() const { return m_projection; }
    // Keeps the held camera when it equals the new one (same size, and
    // near, far and field of view within 2^-23); otherwise holds a copy.
    void SetProjection(const CProjection& projection);
    void Translate(float x, float y);

    IAlphaClipperPart* GetAlphaClipper() const { return m_alphaClipper.Get(); }
    ISurface* GetAlphaClipperSurface() const { return m_alphaClipperSurface.Get(); }
    void SetAlphaClipper(IAlphaClipperPart* part);

    // 0 for none.
    std::uint64_t GetStamp() const { return m_stamp.value; }
    void SetStamp(std::uint64_t stamp) { m_stamp.value = stamp; }
    // A stamp no blender had before.
    static std::uint64_t NewStamp();
    // The stamp NewStamp gave last: while it stays, no blender was given a
    // stamp.
    static std::uint64_t GetLastStamp();
    // Every value the same (floats by their bits), the camera by its
    // size and field of view, clipper and mask by identity. A blender
    // without its own camera equals none: the default camera may change.
    bool IsSameAs(const CPartsModelBlender& other) const;

    SPartsTransform transform;
    SPartsRect displayArea;
    bool clipEnabled = false;
    SPartsRect clip;
    int originMode = 1;
    SPartsColor multiplyColor{255, 255, 255};
    SPartsColor addColor{0, 0, 0};
    int drawFilter = 0;
    int textureFiltering = 1;
    int textureAddressing = 0;
    int alpha = 255;
    bool shown = true;
    bool messageWindowShown = true;
    // The message window's fade, set on a layer root's blender and read by
    // the parts linked to the message window.
    float messageWindowColorRate = 1.0f;
    float messageWindowAlphaRate = 1.0f;

private:
    // The colours, alpha, visibility and filters of what stands above (a
    // parent's state, or the part's own values over the state it got)
    // folded into this one.
    void FoldColorsAndFilters(const SPartsColor& upperMultiply, const SPartsColor& upperAdd, int upperAlpha,
                              bool upperShown, int upperDrawFilter, int upperTextureFiltering,
                              int upperTextureAddressing);

    // Not carried by copies or moves: the copy may be changed through its
    // public values.
    struct SStamp {
        std::uint64_t value = 0;
        SStamp() = default;
        SStamp(const SStamp&) noexcept {}
        SStamp& operator=(const SStamp&) noexcept
        {
            value = 0;
            return *this;
        }
    };

    common::CCountedRef<IAlphaClipperPart> m_alphaClipper;
    common::CCountedRef<ISurface> m_alphaClipperSurface;
    SProjection m_projection;
    SStamp m_stamp;
};

// int(float(a x b) x 1/255), truncated: how colours and alphas multiply
// down the tree (255 x 255 stays 255). Saturates instead of overflowing.
int MultiplyColorChannel(int a, int b);

// Whether the point (screen pixels) lies on a part of that size drawn
// through the blender, its rectangle placed by the blender's origin mode.
// False for a width or height below 1.
bool IsPointInPartRect(float x, float y, const CPartsModelBlender& blender, int width, int height);
// The screen corners (top left, top right, bottom left, bottom right) of
// that rectangle.
void PartRectScreenQuad(const CPartsModelBlender& blender, int width, int height, SScreenPoint (&corners)[4]);

} // namespace partsengine
