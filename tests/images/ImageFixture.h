#pragma once

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "tools/cg/CGWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace imagetest {

using cgtool::Bytes;

// The surface factory and the image decoder, as the components make them.
class ImageTest : public ::testing::Test {
protected:
    ImageTest()
    {
        CreateSurfaceFactory();
        CreateDecodeCG();
        m_decoder = GetDecodeCG();
    }
    ~ImageTest() override
    {
        if (m_decoder)
            m_decoder->Release();
        DestroyDecodeCG();
        DestroySurfaceFactory();
    }

    // The decoded image (count 1) or null.
    ICGSurface* Decode(const Bytes& file) { return m_decoder->Decode(file.data(), static_cast<int>(file.size())); }
    int Format(const Bytes& file) { return m_decoder->GetFormat(file.data(), static_cast<int>(file.size())); }

    IDecodeCG2* m_decoder = nullptr;
};

// A surface whose every byte differs from its neighbours', so that a
// swapped channel, row or column shows.
inline ISurface* Pattern(int width, int height, bool color = true, bool alpha = true, int seed = 0)
{
    ISurface* s = surfacefactory::CreateSurface(width, height, color, alpha);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s->GetPixelAddress(x, y);
            const unsigned v = unsigned(x * 7 + y * 13 + seed);
            p[0] = color ? std::uint8_t(v * 3 + 1) : 0;
            p[1] = color ? std::uint8_t(v * 5 + y) : 0;
            p[2] = color ? std::uint8_t(x * y + 200 + seed) : 0;
            p[3] = alpha ? std::uint8_t(v ^ 0x5A) : 255;
        }
    }
    return s;
}

// The first pixel where the two differ in the bytes that mean something
// for the expected surface's kind, as text; empty when they agree.
inline std::string FirstDifference(ISurface* expected, ISurface* actual)
{
    if (!actual)
        return "no surface";
    if (expected->GetWidth() != actual->GetWidth() || expected->GetHeight() != actual->GetHeight())
        return "size " + std::to_string(actual->GetWidth()) + "x" + std::to_string(actual->GetHeight());
    for (int y = 0; y < expected->GetHeight(); ++y) {
        for (int x = 0; x < expected->GetWidth(); ++x) {
            const std::uint8_t* e = expected->GetPixelAddress(x, y);
            const std::uint8_t* a = actual->GetPixelAddress(x, y);
            for (int i = 0; i < 4; ++i) {
                if (e[i] != a[i])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(i) +
                           ": " + std::to_string(e[i]) + " != " + std::to_string(a[i]);
            }
        }
    }
    return "";
}

} // namespace imagetest
