#pragma once

// A Flat whose two frames each show a picture of one colour, for host tests
// that read a Flat's frame back in pixels.

#include "parts/flat/FlatFormat.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"

#include <cstdint>

namespace hosttest {

struct SRgb {
    int r, g, b;
};
inline constexpr SRgb kFirstFlatColour{220, 40, 40};
inline constexpr SRgb kSecondFlatColour{40, 90, 230};

// An opaque PNG of one colour.
inline flattool::Bytes SolidPng(const SRgb& c, int width, int height)
{
    auto* surface = new testsupport::CTestSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->Pixel(x, y);
            p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
        }
    flattool::Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

// Two frames of a 64 x 64 Flat at 30 frames a second, the first filled with
// kFirstFlatColour, the second with kSecondFlatColour.
inline flattool::Bytes TwoColourFlat()
{
    flattool::SHeader header;
    header.framesPerSecond = 30;
    header.viewWidth = header.partWidth = 64;
    header.viewHeight = header.partHeight = 64;
    flattool::CFlatWriter writer;
    writer.Header(header);
    writer.Library({flattool::TextureEntry("first", SolidPng(kFirstFlatColour, 64, 64)),
                    flattool::TextureEntry("second", SolidPng(kSecondFlatColour, 64, 64))});
    flattool::STimeLine main;
    for (int frame = 0; frame < 2; ++frame)
        main.layers.push_back({frame ? "b" : "a", frame ? "second" : "first", partsengine::flatformat::kLayerGraphic,
                               frame, 1, {{partsengine::CFlatKeyDataGraphic()}}, {}, {}});
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

} // namespace hosttest
