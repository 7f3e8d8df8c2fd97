/*
 * Holds an 8-bit pixel plane in a vector and serves it through the surface interface, with padded
 * rows and an aligned first pixel.
 */
#include "graphics/textsurface/Surface8bpp.h"

#include <cstdint>
#include <new>

namespace textsurface {

namespace {
// Beyond this the plane's size no longer fits the int sizes of the surface
// interface.
constexpr std::int64_t kMaxBytes = 0x7FFFFFFF - 64;
} // namespace

bool CSurface8bpp::Allocate(int width, int height)
{
    Free();
    if (width < 1 || height < 1)
        return false;
    const std::int64_t pitch = (std::int64_t(width) + 15) & ~std::int64_t(15);
    // The 40 spare bytes leave room to move the first pixel up by as much as 7 bytes below, to a
    // multiple of 8.
    const std::int64_t bytes = pitch * height + 40;
    if (bytes > kMaxBytes)
        return false;
    m_storage.assign(static_cast<std::size_t>(bytes), 0);
    const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data());
    m_data = m_storage.data() + (((address + 7) & ~std::uintptr_t(7)) - address);
    m_width = width;
    m_height = height;
    m_pitch = static_cast<int>(pitch);
    return true;
}

void CSurface8bpp::Free()
{
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<std::uint8_t>().swap(m_storage);
    m_data = nullptr;
    m_width = 0;
    m_height = 0;
    m_pitch = 0;
}

std::uint8_t* CSurface8bpp::GetPixelAddress(int x, int y)
{
    if (!m_data)
        return nullptr;
    // Coordinates are not checked here; the caller keeps them inside the plane.
    return m_data + static_cast<std::ptrdiff_t>(y) * m_pitch + x;
}

void CSurface8bpp::OnReferenceCountChanged(int count)
{
    if (count == 0)
        Free();
}

} // namespace textsurface
