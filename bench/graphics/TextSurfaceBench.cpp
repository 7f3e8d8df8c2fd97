// Characters rendered uncached at size 32 into character surfaces, plain
// and with bold 1.5 and edge 2, against FreeType making the same glyphs
// itself: anti-aliased, thickened with FT_Outline_EmboldenXY and outlined
// with FT_Stroker. And characters too large for any pack page against a
// normal one.
#include "bench/GothicFace.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceCreater.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <string>
#include <vector>

namespace {

// Times how long CTextSurfaceCreater takes to make character surfaces. The Render pair runs one
// list of texts through the creater and through FreeType; the reference turns them into character
// codes before its timed loop. Huge uses the creater on both sides, so its reference rows are the
// same code at a small size. Attach supplies each creater with its factory and pixel operations
// before the first Create.
constexpr int kCharacters = 1000;
constexpr int kSize = 32;

// 1,000 two-byte characters in code order from the first kanji on.
const std::vector<std::string>& Characters()
{
    // Built on the first call and kept, so later benchmarks get the same list.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        // Lead byte 0x88 gives 94 characters and each full one after it 188, so the list reaches
        // 1,000 within lead byte 0x8D. Both loops test the size, or the outer one would go on
        // adding.
        for (int lead = 0x88; lead <= 0x9F && static_cast<int>(made.size()) < kCharacters; ++lead) {
            for (int trail = 0x40; trail <= 0xFC && static_cast<int>(made.size()) < kCharacters; ++trail) {
                // 0x7F is not a trail byte in Shift-JIS, and the kanji begin at 0x889F.
                if (trail == 0x7F || (lead == 0x88 && trail < 0x9F))
                    continue;
                made.push_back({static_cast<char>(lead), static_cast<char>(trail)});
            }
        }
        return made;
    }();
    return texts;
}

// A creater with the program's surface factory and pixel operations.
void Attach(textsurface::CTextSurfaceCreater& creater)
{
    // Both objects are created before the getters below fetch them.
    CreateSurfaceFactory();
    CreateGraphImplement();
    ISurfaceFactory* factory = GetSurfaceFactory();
    creater.SetSurfaceFactory(factory);
    factory->Release();
    creater.SetGraph(graph::GetGraph());
}

// One character uncached at the size: a character no pack page can hold
// (merel) against the same character at size 24 (reference), which a
// frame renders as a matter of course.
void Huge(benchmark::State& state, int size, float weight, float edge)
{
    textsurface::CTextSurfaceCreater creater;
    Attach(creater);
    const textsurface::CTextSurfaceProperty property(0, size, 255, 255, 255, weight, edge, 0, 0, 0);
    for (auto _ : state) {
        // The bytes are the Shift-JIS code of one hiragana. A null result is accepted, so for a
        // size that yields no surface the figure is the time taken to return null.
        ISurface* surface = creater.Create(property, "\x82\xa0");
        benchmark::DoNotOptimize(surface);
        if (surface)
            surface->Release();
    }
}

void Render_merel(benchmark::State& state, float weight, float edge)
{
    textsurface::CTextSurfaceCreater creater;
    Attach(creater);
    const textsurface::CTextSurfaceProperty property(0, kSize, 255, 255, 255, weight, edge, 0, 0, 0);
    for (auto _ : state) {
        // An iteration covers the whole list, so the reported time is for 1,000 characters.
        for (const std::string& text : Characters()) {
            ISurface* surface = creater.Create(property, text);
            benchmark::DoNotOptimize(surface);
            if (surface)
                surface->Release();
        }
    }
}

void Render_reference(benchmark::State& state, float weight, float edge)
{
    // Stays in scope for the whole function, since library and face are borrowed from it.
    const benchsupport::SGothicFace gothic;
    FT_Library library = gothic.library;
    FT_Face face = gothic.face;
    if (!face) {
        state.SkipWithError("no gothic face");
        return;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, kSize);
    FT_Stroker stroker;
    FT_Stroker_New(library, &stroker);
    // The radius is in 1/64 pixel: edge 2 gives 128.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(edge * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    std::vector<unsigned> codes;
    for (const std::string& text : Characters())
        codes.push_back(static_cast<unsigned>(platform::Cp932ToWide(text)[0]));
    for (auto _ : state) {
        for (unsigned code : codes) {
            FT_Load_Char(face, code, FT_LOAD_DEFAULT);
            if (weight > 0) {
                // Also in 1/64 pixel: weight 1.5 gives 192, three pixels across both sides
                // together. The slot's outline is changed in place, so this comes before
                // FT_Get_Glyph copies it; the next FT_Load_Char replaces it.
                const FT_Pos strength = static_cast<FT_Pos>(2 * weight * 64);
                FT_Outline_EmboldenXY(&face->glyph->outline, strength, strength);
            }
            FT_Glyph glyph;
            FT_Get_Glyph(face->glyph, &glyph);
            if (edge > 0) {
                FT_Glyph border = glyph;
                // The stroke works on a copy, because the unstroked glyph is still needed for the
                // body bitmap below.
                FT_Glyph_Copy(glyph, &border);
                // The 0 selects the outer border, and the 1 destroys the glyph it replaces.
                FT_Glyph_StrokeBorder(&border, stroker, 0, 1);
                // Also replaces the glyph, which makes the cast to FT_BitmapGlyph valid and leaves
                // one object to free.
                FT_Glyph_To_Bitmap(&border, FT_RENDER_MODE_NORMAL, nullptr, 1);
                benchmark::DoNotOptimize(reinterpret_cast<FT_BitmapGlyph>(border)->bitmap.buffer);
                FT_Done_Glyph(border);
            }
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
            benchmark::DoNotOptimize(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.buffer);
            FT_Done_Glyph(glyph);
        }
    }
    FT_Stroker_Done(stroker);
}

} // namespace

BENCHMARK_CAPTURE(Render_merel, plain, 0.0f, 0.0f)->Name("TextPlain/merel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Render_reference, plain, 0.0f, 0.0f)->Name("TextPlain/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Render_merel, bold_edge, 1.5f, 2.0f)->Name("TextBoldEdge/merel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Render_reference, bold_edge, 1.5f, 2.0f)
    ->Name("TextBoldEdge/reference")
    ->Unit(benchmark::kMillisecond);
// Each pair shares weight and edge, so only the size differs between its rows.
BENCHMARK_CAPTURE(Huge, size8000, 8000, 1.0f, 1.0f)->Name("HugeCharacter8000/merel");
BENCHMARK_CAPTURE(Huge, size24, 24, 1.0f, 1.0f)->Name("HugeCharacter8000/reference");
BENCHMARK_CAPTURE(Huge, size8191, 8191, 0.0f, 0.0f)->Name("HugeCharacter8191/merel");
BENCHMARK_CAPTURE(Huge, size24, 24, 0.0f, 0.0f)->Name("HugeCharacter8191/reference");
