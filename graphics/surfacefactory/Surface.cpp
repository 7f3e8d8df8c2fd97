#include "graphics/surfacefactory/Surface.h"

#include "foundation/graphics/SurfaceLimit.h"

namespace surfacefactory {

namespace {

constexpr std::int64_t kBytesPerPixel = 4;
// Room after the last row, so that code reading 16 or 32 bytes at a time
// past the end of a row never leaves the block.
constexpr std::int64_t kSpareBytes = 40;
constexpr std::uintptr_t kBaseAlign = 8;

} // namespace

bool CSurface::Create(int width, int height, bool hasColor, bool hasAlpha)
{
    Clear();
    // Every picture is made here, on any thread and maybe every frame: a
    // size beyond one picture's budget is refused without a word, and the
    // road that asked for it tells why where it can.
    if (width < 1 || height < 1 || !graphics::IsWithinSurfaceLimit(width, height))
        return false;
    const std::int64_t pitch = (width * kBytesPerPixel + 15) & ~std::int64_t{15};
    const std::int64_t size = pitch * height + kSpareBytes;
    m_buffer.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (!m_buffer)
        return false;
    m_bufferSize = static_cast<std::size_t>(size);
    const auto address = reinterpret_cast<std::uintptr_t>(m_buffer.get());
    m_base = m_buffer.get() + (((address + kBaseAlign - 1) & ~(kBaseAlign - 1)) - address);
    m_width = width;
    m_height = height;
    m_bitsPerPixel = 32;
    m_bytesPerPixel = static_cast<int>(kBytesPerPixel);
    m_pitch = static_cast<int>(pitch);
    m_hasColor = hasColor;
    m_hasAlpha = hasAlpha;
    return true;
}

bool CSurface::CreateLike(ISurface* other)
{
    if (!other || (!other->HasColor() && !other->HasAlpha())) {
        Clear();
        return false;
    }
    return Create(other->GetWidth(), other->GetHeight(), other->HasColor(), other->HasAlpha());
}

std::uint8_t* CSurface::GetPixelAddress(int x, int y)
{
    return m_base + static_cast<std::ptrdiff_t>(x) * m_bytesPerPixel + static_cast<std::ptrdiff_t>(y) * m_pitch;
}

void CSurface::Clear()
{
    m_buffer.reset();
    m_bufferSize = 0;
    m_base = nullptr;
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_bytesPerPixel = 0;
    m_pitch = 0;
    m_hasColor = false;
    m_hasAlpha = false;
}

CSurface* CreateSurface(int width, int height, bool hasColor, bool hasAlpha)
{
    auto* surface = new CSurface;
    if (!surface->Create(width, height, hasColor, hasAlpha)) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

} // namespace surfacefactory
