#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace surfacefactory {

// A 32-bit surface in memory: 4 bytes a pixel, the pitch width * 4 rounded
// up to 16 bytes, the pixels zero-filled, 8-byte aligned and followed by at
// least 33 spare bytes, so that a vector read past the last pixel stays in
// the block.
class CSurface : public common::SuicideRefCounter<ISurface> {
public:
    CSurface() = default;

    // Replaces size, pixels and kind. False, leaving the surface empty, for a
    // size below 1 in either direction, for one beyond one picture's budget
    // (graphics::IsWithinSurfaceLimit, which also keeps row offsets, computed
    // in int by many callers, far from overflowing) and when the memory
    // cannot be had.
    bool Create(int width, int height, bool hasColor, bool hasAlpha);
    // The size and kind of another surface; false when it has neither colour
    // nor alpha, or when Create fails.
    bool CreateLike(ISurface* other);

    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bitsPerPixel; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return m_hasColor; }
    bool HasAlpha() override { return m_hasAlpha; }

    // The whole block the pixels live in, spare bytes included.
    std::size_t GetBufferSize() const { return m_bufferSize; }
    const std::uint8_t* GetBuffer() const { return m_buffer.get(); }

protected:
    ~CSurface() override = default;

private:
    struct SFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    void Clear();

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_bytesPerPixel = 0;
    int m_pitch = 0;
    bool m_hasColor = false;
    bool m_hasAlpha = false;
    std::unique_ptr<std::uint8_t, SFree> m_buffer;
    std::size_t m_bufferSize = 0;
    std::uint8_t* m_base = nullptr;
};

// A new surface with one reference, or null when Create fails.
CSurface* CreateSurface(int width, int height, bool hasColor, bool hasAlpha);

} // namespace surfacefactory
