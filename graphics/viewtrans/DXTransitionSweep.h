#pragma once

#include "graphics/viewtrans/DXTransitionType.h"
#include "graphics/viewtrans/FlatEffectSupport.h"

namespace viewtrans {

// What the effects sweeping across and down share: Init makes the buffers
// of the effect's capacities, and Draw has the effect write them for the
// progress (its WriteFor), draws the old picture and then the new one
// over it by the effect's first step (its DrawFirst). The pairs of one
// look in two directions differ only in what they write.
template <class TEffect>
class TDXTransitionSweep : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override
    {
        SetSize(width, height);
        return width > 0 && height > 0 && CreateBuffers(engine, TEffect::kFirstCapacity, TEffect::kSecondCapacity);
    }

    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override
    {
        const TEffect& effect = static_cast<const TEffect&>(*this);
        const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
            effect.WriteFor(a, b, m_width, m_height, progress);
        });
        return written && DrawSecondStrip(engine, second) && static_cast<TEffect&>(*this).DrawFirst(engine, first);
    }
};

} // namespace viewtrans
