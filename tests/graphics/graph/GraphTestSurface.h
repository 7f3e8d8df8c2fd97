/*
 * Gives the tests a surface that lives as long as the object holding it and converts to ISurface*,
 * so it can be passed straight to the functions under test. Pixels are read and written as four
 * bytes at GetPixelAddress; both fills go through Set.
 */
#pragma once

#include "graphics/surfacefactory/Surface.h"

#include <array>
#include <cstdint>
#include <random>

namespace graphtest {

using Pixel = std::array<std::uint8_t, 4>;

// A factory surface owned by the test, with pixel access by value.
class CGraphSurface {
public:
    CGraphSurface(int width, int height, bool hasAlpha = true)
        : m_surface(surfacefactory::CreateSurface(width, height, true, hasAlpha))
    {
    }
    ~CGraphSurface() { m_surface->Release(); }
    // A copy would release the same surface a second time.
    CGraphSurface(const CGraphSurface&) = delete;
    CGraphSurface& operator=(const CGraphSurface&) = delete;

    ISurface* operator->() const { return m_surface; }
    operator ISurface*() const { return m_surface; }

    Pixel Get(int x, int y) const
    {
        const std::uint8_t* p = m_surface->GetPixelAddress(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, Pixel value)
    {
        std::uint8_t* p = m_surface->GetPixelAddress(x, y);
        for (int k = 0; k < 4; ++k)
            p[k] = value[k];
    }
    void Fill(Pixel value)
    {
        for (int y = 0; y < m_surface->GetHeight(); ++y)
            for (int x = 0; x < m_surface->GetWidth(); ++x)
                Set(x, y, value);
    }
    void FillRandom(std::mt19937& random)
    {
        // The braces evaluate the four Byte calls from left to right, so a given seed fills a
        // surface of a given size the same way each time.
        for (int y = 0; y < m_surface->GetHeight(); ++y)
            for (int x = 0; x < m_surface->GetWidth(); ++x)
                Set(x, y, {Byte(random), Byte(random), Byte(random), Byte(random)});
    }

private:
    static std::uint8_t Byte(std::mt19937& random) { return static_cast<std::uint8_t>(random() & 255); }

    surfacefactory::CSurface* m_surface;
};

} // namespace graphtest
