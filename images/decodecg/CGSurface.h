#pragma once

#include "foundation/common/RefCounter.h"
#include "images/decodecg/DecodeCGInterface.h"

namespace decodecg {

// The image a decoder fills: it owns the surface the decoder made and
// forwards every surface call to it (0 and null while it has none).
class CCGSurface : public common::SuicideRefCounter<ICGSurface> {
public:
    CCGSurface() = default;

    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    int GetBitsPerPixel() override;
    int GetPitch() override;
    int GetAlphaPitch() override;
    bool HasColor() override;
    bool HasAlpha() override;

    int GetInfo(std::uint32_t what) override;
    int GetOffsetX() override { return m_offsetX; }
    int GetOffsetY() override { return m_offsetY; }

    // Takes over the caller's reference; a surface held before is released.
    void SetSurface(ISurface* surface);
    ISurface* GetSurface() const { return m_surface; }
    void SetOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

protected:
    ~CCGSurface() override;

private:
    ISurface* m_surface = nullptr;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

} // namespace decodecg
