#pragma once

#include "foundation/common/RecycledBlocks.h"
#include "parts/core/PartsMatrix.h"

#include <cstddef>

namespace partsengine {

class CPartsModelBlender;

// What places a sprite's quad on the screen (the part's transform, the
// origin mode, the picture's size and texture start, and the camera), kept
// so that a sprite whose part stays where it is need not be projected again:
// equal bits in give the very corners a fresh projection would.
class CKeptSpriteQuad {
public:
    // One for each sprite surface that shows a picture.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CKeptSpriteQuad>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CKeptSpriteQuad>::Give(block, size);
    }

    // Whether the inputs differ, bit for bit, from the kept ones (always the
    // first time and after Forget); the new ones are kept.
    bool Refresh(const CPartsModelBlender& blender, int width, int height, float u, float v);
    // The next Refresh answers true: the quad it stood for is gone.
    void Forget() { m_kept = false; }

private:
    // Laid out without padding, so that two keys compare as bytes.
    struct SKey {
        SPartsMatrix matrix;
        math3d::SMatrix camera;
        double planeUnitsX;
        double planeUnitsY;
        float centreX;
        float centreY;
        float pixelToDeviceX;
        float pixelToDeviceY;
        float u;
        float v;
        int width;
        int height;
        int viewWidth;
        int viewHeight;
        int originMode;
        // Horizontal flip 1, vertical flip 2, turned 4.
        int flags;
    };
    static_assert(sizeof(SKey) == sizeof(SPartsMatrix) + sizeof(math3d::SMatrix) + 2 * sizeof(double) +
                                      6 * sizeof(float) + 6 * sizeof(int),
                  "the key has no padding");

    SKey m_key{};
    bool m_kept = false;
};

} // namespace partsengine
