#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"
#include "platform/DibSection.h"
#include "platform/WindowHandle.h"

#include <memory>

namespace win32only {

// A surface whose pixels are a DIB selected into a memory device context,
// so that text drawn into the context is read straight from the pixels.
// Rows are padded to 16 bytes, and the DIB has one row more than the
// surface. Its last release frees the DIB but not the object, which its
// owner destroys.
class CDIBSurface : public common::NotifyRefCounter<ISurface> {
public:
    CDIBSurface() = default;
    ~CDIBSurface() override;

    // Frees any DIB first. The window (null: the desktop) is the one the
    // surface is made for. False, without a DIB, for a size that is not
    // positive or too large, or a depth other than 8, 16, 24 or 32 bits.
    bool Create(platform::WindowHandle window, int width, int height, int bitsPerPixel);
    void Destroy();

    // The header and colour table the DIB is made from.
    void FillBitmapInfo(platform::SBitmapInfo& info) const;

    // Null without a DIB, and for a point outside the rows it holds.
    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bitsPerPixel; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return m_dib != nullptr; }
    bool HasAlpha() override { return false; }

    bool IsCreated() const { return m_created; }
    platform::WindowHandle GetWindow() const { return m_window; }
    // The context to draw into; null without a DIB.
    platform::CMemoryDC* GetDC() { return m_dc.get(); }

protected:
    void OnReferenceCountChanged(int count) override;

private:
    bool m_created = false;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_bytesPerPixel = 0;
    int m_pitch = 0;
    std::unique_ptr<platform::CDibSection> m_dib;
    std::uint8_t* m_bits = nullptr;
    std::unique_ptr<platform::CMemoryDC> m_dc;
    platform::CDibSection* m_previousBitmap = nullptr;
    platform::WindowHandle m_window = nullptr;
};

} // namespace win32only
