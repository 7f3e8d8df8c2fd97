// A text sprite of 1,000 characters written with markup (font, ruby and
// time tags over several lines), laid out with a warm glyph cache, against
// FreeType rendering the same characters at the same sizes; placing its
// glyphs again each frame; and setting the same text again.
#include "bench/GothicFace.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/text/TextSprite.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCharacters = 1000;

// Kanji, kana and letters in turn; every 40 characters a line break, every
// 100 a run in a bigger red font, every 150 a ruby over two characters,
// and a time tag around the second half.
std::string MarkedUpText()
{
    std::string text;
    int written = 0;
    const auto character = [&](int i) {
        if (i % 3 == 0)
            return std::string(1, char('A' + i % 26));
        if (i % 3 == 1)
            return std::string{char(0x82), char(0x9F + i % 80)};
        return std::string{char(0x88 + i % 20), char(0x9F + i % 90)};
    };
    while (written < kCharacters) {
        if (written == kCharacters / 2)
            text += "${time 30}";
        if (written % 150 == 75) {
            text += "${ruby text=\"\x82\xa9\x82\xc8\"}" + character(written) + character(written + 1) + "${/ruby}";
            written += 2;
            continue;
        }
        if (written % 100 == 50)
            text += "${font size=24 r=255 g=0 b=0}";
        text += character(written);
        ++written;
        if (written % 100 == 60)
            text += "${/font}";
        if (written % 40 == 0)
            text += "\n";
    }
    return text + "${/time}";
}

// The program's components as the text sprite uses them.
class CTextWorld {
public:
    CTextWorld()
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
        partsengine::SetDefaultProjection(1280, 720);
        blender.ApplyModel(partsengine::SPartsModelValues());
        sprite = new partsengine::CTextSprite;
        sprite->SetTagProcessing(true);
        sprite->SetText(MarkedUpText());
        sprite->ApplyBlender(blender);
    }
    ~CTextWorld()
    {
        sprite->Release();
        partsengine::SetDefaultProjection(0, 0);
        DestroyTextSurfaceManager();
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }
    CTextWorld(const CTextWorld&) = delete;
    CTextWorld& operator=(const CTextWorld&) = delete;

    partsengine::CPartsModelBlender blender;
    partsengine::CTextSprite* sprite = nullptr;
};

void Layout_merel(benchmark::State& state)
{
    CTextWorld world;
    for (auto _ : state) {
        world.sprite->RelayoutText();
        world.sprite->ApplyBlender(world.blender);
    }
}

void Layout_reference(benchmark::State& state)
{
    // The characters of the laid-out runs with their sizes, ruby included.
    std::vector<std::pair<int, unsigned>> glyphs;
    {
        CTextWorld world;
        for (const auto& run : world.sprite->GetRuns()) {
            for (const auto& [text, size] : {std::pair(run->GetText(), run->GetDecoration().property.size),
                                             std::pair(run->GetRuby(), run->GetRubyDecoration().property.size)})
                for (wchar_t code : platform::Cp932ToWide(text))
                    if (code != L'\n')
                        glyphs.emplace_back(size, unsigned(code));
        }
    }
    const benchsupport::SGothicFace gothic;
    if (!gothic.face) {
        state.SkipWithError("no gothic face");
        return;
    }
    FT_Face face = gothic.face;
    for (auto _ : state) {
        int size = 0;
        for (const auto& [glyphSize, code] : glyphs) {
            if (glyphSize != size) {
                size = glyphSize;
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
            }
            FT_Load_Char(face, code, FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
}

void Place_merel(benchmark::State& state)
{
    CTextWorld world;
    for (auto _ : state)
        world.sprite->ApplyBlender(world.blender);
}

void SetSameText_merel(benchmark::State& state)
{
    CTextWorld world;
    const std::string text = world.sprite->GetText();
    for (auto _ : state)
        world.sprite->SetText(text);
}

} // namespace

BENCHMARK(Layout_merel)->Name("TextLayout/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout_reference)->Name("TextLayout/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(Place_merel)->Name("TextPlaceEachFrame")->Unit(benchmark::kMillisecond);
BENCHMARK(SetSameText_merel)->Name("TextSetSameText")->Unit(benchmark::kMicrosecond);
