#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"

#include <atomic>

namespace graphics {

// A surface handed out before its pixels exist: it reads as empty (size 0,
// null addresses, no colour or alpha) until a worker publishes the finished
// surface it stands for, and forwards to that one from then on. Readers
// take no lock: the surface is published once, with release order, after
// it is complete.
class CPublishedSurface : public common::SuicideRefCounter<ISurface> {
public:
    std::uint8_t* GetPixelAddress(int x, int y) override
    {
        ISurface* s = Published();
        return s ? s->GetPixelAddress(x, y) : nullptr;
    }
    std::uint8_t* GetAlphaAddress(int x, int y) override
    {
        ISurface* s = Published();
        return s ? s->GetAlphaAddress(x, y) : nullptr;
    }
    int GetWidth() override { return Forward(&ISurface::GetWidth); }
    int GetHeight() override { return Forward(&ISurface::GetHeight); }
    int GetBitsPerPixel() override { return Forward(&ISurface::GetBitsPerPixel); }
    int GetPitch() override { return Forward(&ISurface::GetPitch); }
    int GetAlphaPitch() override { return Forward(&ISurface::GetAlphaPitch); }
    bool HasColor() override
    {
        ISurface* s = Published();
        return s && s->HasColor();
    }
    bool HasAlpha() override
    {
        ISurface* s = Published();
        return s && s->HasAlpha();
    }

    // The surface published so far, or null; no reference added.
    ISurface* Published() const { return m_surface.load(std::memory_order_acquire); }

protected:
    CPublishedSurface() = default;
    ~CPublishedSurface() override
    {
        if (ISurface* s = m_surface.load(std::memory_order_acquire))
            s->Release();
    }

    // Takes over the caller's reference to the finished surface.
    void Publish(ISurface* surface)
    {
        if (ISurface* previous = m_surface.exchange(surface, std::memory_order_acq_rel))
            previous->Release();
    }

private:
    int Forward(int (ISurface::*get)())
    {
        ISurface* s = Published();
        return s ? (s->*get)() : 0;
    }

    std::atomic<ISurface*> m_surface{nullptr};
};

} // namespace graphics
