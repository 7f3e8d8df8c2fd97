#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"

#include <vector>

namespace textsurface {

// An 8-bit plane behind the surface interface, embedded in its owner: its
// last release empties it but does not free it.
class CSurface8bpp : public common::NotifyRefCounter<ISurface> {
public:
    CSurface8bpp() = default;
    ~CSurface8bpp() override = default;

    // Rows of width bytes padded to 16, zero-filled. False, empty, for a
    // side below 1 or a plane that does not fit in memory.
    bool Allocate(int width, int height);
    void Free();

    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return m_data != nullptr; }
    bool HasAlpha() override { return false; }

    std::uint8_t* GetData() { return m_data; }

protected:
    void OnReferenceCountChanged(int count) override;

private:
    std::vector<std::uint8_t> m_storage;
    std::uint8_t* m_data = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
};

} // namespace textsurface
