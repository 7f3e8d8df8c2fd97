/*
 * Runs one long construction program through the maker and compares the picture, pixel for pixel,
 * with one put together by hand. The reference starts as a clone of the same CG and repeats each
 * step in program order with the graph's operations, glyph surfaces and the sprite surface's own
 * filters. Later steps draw over or filter what earlier ones left, so a step added to the program
 * needs its counterpart at the same place in the reference. Both pictures are saved as PNG before
 * the comparison, which helps to find where they part.
 */
#include "graphics/textsurface/DashTextSurfaceCreater.h"
#include "images/cgmanager/CGManager.h"
#include "parts/sprites/SpriteSurface.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"
#include "tests/support/SurfacePng.h"

#include <algorithm>

namespace {

using namespace constructiontest;
using namespace partsengine;

using ConstructionCommands = CConstructionTest;

// The command is assigned after SetWriteText, so it replaces whatever command that call chose and
// one helper serves all four text commands.
CConstructionProcess TextRecord(int command, int x, int y, const std::string& text,
                                const textsurface::CTextSurfaceProperty& font, int spacing = 0, int lineSpacing = 0)
{
    CConstructionProcess record;
    record.SetWriteText(x, y, text, font, spacing, lineSpacing);
    record.command = command;
    return record;
}

// With whole set, the reference works on the full picture whatever rectangle is given, as the 1 x
// 1 rectangle of the multiply filter shows.
CConstructionProcess Filter(int command, int x, int y, int w, int h, int r, int g, int b, bool whole, int blur = 0)
{
    CConstructionProcess record = Record(command, x, y, w, h, r, g, b);
    record.whole = whole;
    record.blur = blur;
    return record;
}

// Every command once on a 256 x 256 picture made from a CG, against the
// same picture composed directly from the CGs, glyphs and pixel
// operations.
TEST_F(ConstructionCommands, AProgramOfEveryCommandEqualsTheDirectComposition)
{
    const textsurface::CTextSurfaceProperty font(0, 14, 250, 240, 10, 1.0f, 2.0f, 20, 30, 200);
    CConstructionProcess fromCG;
    fromCG.SetCreateCGSurface("bg");
    CConstructionProcess line;
    line.SetLine(0, 255, 255, 0, 255, 0, 255, 200);
    CConstructionProcess gradation;
    gradation.SetGradation(0, 120, 64, 40, 0, 0, 0, 255, 128, 64);
    CConstructionProcess rows;
    rows.SetAlphaMapGradation(0, 0, 128, 64, 255, 0);
    CConstructionProcess columns;
    columns.SetAlphaMapGradation2(128, 0, 128, 64, 0, 255);
    // The empty source and zero size stand for the whole CG at its own size. From x = 220 its 40
    // pixels reach 260, four beyond the right edge.
    CConstructionProcess blend = CGRecord(kCommandCGBlend, "cg", {}, 220, 220, 0, 0);
    // The three creating commands follow each other on purpose: the reference starts from the CG
    // alone, so the last one has to replace the pictures made before it.
    const CConstructionProcessList program = Program({
        Record(kCommandCreateColorOnly, 0, 0, 256, 256),
        Record(kCommandCreate, 0, 0, 256, 256),
        fromCG,
        Record(kCommandFill, 10, 10, 100, 50, 200, 30, 40),
        Record(kCommandBlendFill, 50, 20, 100, 100, 10, 250, 10, 128),
        Record(kCommandFillAlpha, 0, 200, 256, 56, 0, 0, 0, 100),
        Record(kCommandFillWithAlpha, 200, 0, 56, 40, 1, 2, 3, 77),
        TextRecord(kCommandTextBlend, 5, 60, "Ab", font),
        TextRecord(kCommandTextCopy, 5, 90, "x\ny", font, 2, 3),
        gradation,
        [] {
            CConstructionProcess r;
            r.SetRectangle(70, 130, 50, 30, 255, 255, 0);
            return r;
        }(),
        CGRecord(kCommandCGPartBlend, "cg", {5, 5, 20, 20}, 100, 150, 30, 30),
        CGRecord(kCommandCGPartCopy, "cg", {0, 0, 15, 10}, 130, 150, 40, 40),
        CGRecord(kCommandCGPartScaledBlend, "cg", {0, 0, 20, 10}, 160, 150, 40, 20, 1),
        CGRecord(kCommandCGPartScaledCopy, "cg", {10, 10, 20, 15}, 200, 150, 30, 30, 2),
        Filter(kCommandGreyscale, 0, 0, 40, 40, 0, 0, 0, false),
        Filter(kCommandAddColor, 20, 60, 60, 30, 30, 40, 50, false),
        Filter(kCommandMultiplyColor, 1, 1, 1, 1, 250, 240, 230, true),
        line,
        CGRecord(kCommandCGPartAlphaBlend, "cg", {0, 0, 40, 30}, 10, 180, 40, 30),
        CGRecord(kCommandCGPartScaledAlphaBlend, "cg", {0, 0, 40, 30}, 60, 180, 20, 15, 0),
        CGRecord(kCommandCGPartAlphaPaint, "cg", {0, 0, 16, 16}, 120, 200, 16, 16),
        CGRecord(kCommandCGPartScaledAlphaPaint, "cg", {0, 0, 40, 30}, 140, 200, 20, 15, 1),
        TextRecord(kCommandTextAlphaBlend, 170, 60, "Q", font),
        TextRecord(kCommandTextAlphaPaint, 200, 60, "R\x81\x5c\x81\x5c\x81\x5cS", font),
        rows,
        columns,
        Filter(kCommandBlurX, 30, 100, 100, 50, 0, 0, 0, false, 2),
        Filter(kCommandBlurY, 0, 0, 0, 0, 0, 0, 0, true, 3),
        blend,
    });
    // Starts as true so that the check below also proves that Execute clears it.
    bool failed = true;
    ISurface* picture = m_maker.Execute(program, failed);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(failed);
    testsupport::SaveSurfacePng(picture, "construction-all-commands");

    // The direct composition.
    IGraph* g = graph::GetGraph();
    ISurface* cg = Manager().GetCG("cg");
    ISurface* bg = Manager().GetCG("bg");
    CSpriteSurface reference;
    // Drawing goes to a clone, which leaves the CG's own surface as it is. The local hold is given
    // up once the holder has the clone, and the holder keeps it alive for s.
    ISurface* copy = reference.CloneSurface(bg);
    reference.SetSurface(copy);
    copy->Release();
    ISurface* s = reference.GetSurface();
    // Cutting the source out first means that a later stretch cannot blend in pixels from outside
    // the rectangle. The new surface belongs to the caller.
    const auto cut = [&](int x, int y, int w, int h) {
        ISurface* part = surfacefactory::CreateSurface(w, h, true, true);
        g->CopyWithAlpha(part, 0, 0, cg, x, y, w, h);
        return part;
    };
    // Takes over the part passed in and releases it, so a fresh cut can be handed straight in. The
    // caller releases the result.
    const auto stretched = [&](ISurface* part, int w, int h, bool bilinear) {
        ISurface* out = surfacefactory::CreateSurface(w, h, true, true);
        if (bilinear)
            g->StretchBilinear(out, 0, 0, float(w), float(h), part, 0, 0, float(part->GetWidth()),
                               float(part->GetHeight()));
        else
            g->Stretch(out, 0, 0, w, h, part, 0, 0, float(part->GetWidth()), float(part->GetHeight()));
        part->Release();
        return out;
    };
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    // Each glyph at the pen, cut at the picture's edges; the pen's next x.
    using Put = void (IGraph::*)(ISurface*, int, int, ISurface*, int, int, int, int);
    // A glyph 10 wide at x = 250 is copied only 6 wide, but the returned pen is still 260. The
    // width is read before the surface is released.
    const auto glyph = [&](const char* character, int x, int y, Put put) {
        ISurface* surface = manager->GetTextSurface(font, character);
        (g->*put)(s, x, y, surface, 0, 0, std::min(surface->GetWidth(), 256 - x),
                  std::min(surface->GetHeight(), 256 - y));
        const int next = x + surface->GetWidth();
        surface->Release();
        return next;
    };

    g->FillColor(s, 10, 10, 100, 50, 200, 30, 40);
    g->BlendColorByRate(s, 50, 20, 100, 100, 10, 250, 10, 128);
    g->FillAlpha(s, 0, 200, 256, 56, 100);
    g->FillColorAlpha(s, 200, 0, 56, 40, 1, 2, 3, 77);
    // The inner call runs first and draws "A"; the pen it returns is where "b" starts.
    glyph("b", glyph("A", 5, 60, &IGraph::AlphaBlend), 60, &IGraph::AlphaBlend);
    glyph("x", 5, 90, &IGraph::CopyWithAlpha);
    // The line break takes the pen back to x = 5 and down by the surface height plus the line
    // spacing of 3. The character spacing of 2 does not show, as each line holds one character.
    glyph("y", 5, 90 + font.GetSurfaceHeight() + 3, &IGraph::CopyWithAlpha);
    // The division truncates and the end colour is never quite reached: row 20 gets (127, 64, 32)
    // and the last row, 39, gets (248, 124, 62).
    for (int i = 0; i < 40; ++i)
        g->FillColor(s, 0, 120 + i, 64, 1, 255 * i / 40, 128 * i / 40, 64 * i / 40);
    // The outline is one pixel thick and lies inside its rectangle, so the far edges are at 130 +
    // 30 - 1 = 159 and 70 + 50 - 1 = 119.
    g->FillColor(s, 70, 130, 50, 1, 255, 255, 0);
    g->FillColor(s, 70, 159, 50, 1, 255, 255, 0);
    g->FillColor(s, 70, 130, 1, 30, 255, 255, 0);
    g->FillColor(s, 119, 130, 1, 30, 255, 255, 0);
    g->AlphaBlend(s, 100, 150, cg, 5, 5, 20, 20);
    g->CopyWithAlpha(s, 130, 150, cg, 0, 0, 15, 10);
    // Interpolation 1 in the record matches the plain stretch, and 2, in the copy that follows,
    // the bilinear one.
    ISurface* scaled = stretched(cut(0, 0, 20, 10), 40, 20, false);
    g->AlphaBlend(s, 160, 150, scaled, 0, 0, 40, 20);
    scaled->Release();
    scaled = stretched(cut(10, 10, 20, 15), 30, 30, true);
    g->CopyWithAlpha(s, 200, 150, scaled, 0, 0, 30, 30);
    scaled->Release();
    reference.Greyscale(0, 0, 40, 40);
    reference.AddColor(20, 60, 60, 30, 30, 40, 50);
    reference.MultiplyColor(0, 0, 256, 256, 250, 240, 230);
    // The line command writes colour and alpha together; here that takes two calls over the same
    // points.
    reference.DrawLine(0, 255, 255, 0, 255, 0, 255);
    reference.DrawAlphaLine(0, 255, 255, 0, 200);
    g->AlphaBlendWithAlpha(s, 10, 180, cg, 0, 0, 40, 30);
    g->AlphaBlendWithAlpha(s, 60, 180, cg, 0, 0, 40, 30);
    g->CopyAlpha(s, 120, 200, cg, 0, 0, 16, 16);
    scaled = stretched(cut(0, 0, 40, 30), 20, 15, false);
    g->CopyAlpha(s, 140, 200, scaled, 0, 0, 20, 15);
    scaled->Release();
    glyph("Q", 170, 60, &IGraph::AlphaBlendWithAlpha);
    int penX = glyph("R", 200, 60, &IGraph::CopyAlpha);
    int dash = 0;
    // The two bytes are one character. A run of three is drawn as a single bar of three times its
    // width, not as three glyphs.
    ASSERT_TRUE(MeasureText(font, "\x81\x5c", dash));
    ISurface* bar = CreateDashTextSurface(3 * dash, font.GetSurfaceHeight(), font);
    ASSERT_NE(bar, nullptr);
    g->CopyAlpha(s, penX, 60, bar, 0, 0, std::min(3 * dash, 256 - penX), bar->GetHeight());
    // The pen moves by the visible part of the bar only. With a bar of 42 and the pen at 230 it
    // stops at 256, and the "S" is then not drawn; the lower bound of 0 keeps it from going back.
    penX += std::max(0, std::min(3 * dash, 256 - penX));
    bar->Release();
    if (penX < 256)
        glyph("S", penX, 60, &IGraph::CopyAlpha);
    // The top row keeps its alpha with a factor of 255, row 32 gets 128 and the last row 4.
    for (int i = 0; i < 64; ++i)
        reference.MultiplyAlpha(0, i, 128, 1, 255 - 255 * i / 64);
    // Column by column the factor rises from 0 through 127 at column 64 to 253 at the last.
    for (int i = 0; i < 128; ++i)
        reference.MultiplyAlpha(128 + i, 0, 1, 64, 255 * i / 128);
    // The blurs mix neighbouring pixels, so they must come after everything drawn before them and
    // ahead of the final blend, which stays sharp.
    reference.BlurHorizontal(30, 100, 100, 50, 2);
    reference.BlurVertical(0, 0, 256, 256, 3);
    g->AlphaBlend(s, 220, 220, cg, 0, 0, 40, 30);
    testsupport::SaveSurfacePng(s, "construction-all-commands-reference");

    EXPECT_EQ(imagetest::FirstDifference(s, picture), "");
    cg->Release();
    bg->Release();
    picture->Release();
}

} // namespace
