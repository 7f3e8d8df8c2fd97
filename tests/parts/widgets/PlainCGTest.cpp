// The plain looks: every painter function draws, through the construction
// commands, the picture a reference drawn on the CPU from the looks' rules
// gives, byte for byte.
#include "foundation/graphics/Surface.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/GUIPlainCG.h"
#include "tests/parts/widgets/PlainReference.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIPlainCG;
using testsupport::CPartsFrameFixture;

using namespace plainreference;

struct SPainter {
    const char* name;
    CGUIPlainCG::PainterFunction function;
    EBody body;
    EFigure figure;
};

const SPainter kPainters[] = {
    {"ButtonNormal", &CGUIPlainCG::PaintButtonNormal, EBody::kNormal, EFigure::kNone},
    {"ButtonOnCursor", &CGUIPlainCG::PaintButtonOnCursor, EBody::kOnCursor, EFigure::kNone},
    {"ButtonPressed", &CGUIPlainCG::PaintButtonPressed, EBody::kPressed, EFigure::kNone},
    {"ButtonLightPressed", &CGUIPlainCG::PaintButtonLightPressed, EBody::kLightPressed, EFigure::kNone},
    {"ButtonDisabled", &CGUIPlainCG::PaintButtonDisabled, EBody::kDisabled, EFigure::kNone},
    {"UpArrowNormal", &CGUIPlainCG::PaintUpArrowNormal, EBody::kNormal, EFigure::kUp},
    {"UpArrowOnCursor", &CGUIPlainCG::PaintUpArrowOnCursor, EBody::kOnCursor, EFigure::kUp},
    {"UpArrowPressed", &CGUIPlainCG::PaintUpArrowPressed, EBody::kPressed, EFigure::kUp},
    {"UpArrowDisabled", &CGUIPlainCG::PaintUpArrowDisabled, EBody::kDisabled, EFigure::kUp},
    {"DownArrowNormal", &CGUIPlainCG::PaintDownArrowNormal, EBody::kNormal, EFigure::kDown},
    {"DownArrowOnCursor", &CGUIPlainCG::PaintDownArrowOnCursor, EBody::kOnCursor, EFigure::kDown},
    {"DownArrowPressed", &CGUIPlainCG::PaintDownArrowPressed, EBody::kPressed, EFigure::kDown},
    {"DownArrowDisabled", &CGUIPlainCG::PaintDownArrowDisabled, EBody::kDisabled, EFigure::kDown},
    {"LeftArrowNormal", &CGUIPlainCG::PaintLeftArrowNormal, EBody::kNormal, EFigure::kLeft},
    {"LeftArrowOnCursor", &CGUIPlainCG::PaintLeftArrowOnCursor, EBody::kOnCursor, EFigure::kLeft},
    {"LeftArrowPressed", &CGUIPlainCG::PaintLeftArrowPressed, EBody::kPressed, EFigure::kLeft},
    {"LeftArrowDisabled", &CGUIPlainCG::PaintLeftArrowDisabled, EBody::kDisabled, EFigure::kLeft},
    {"RightArrowNormal", &CGUIPlainCG::PaintRightArrowNormal, EBody::kNormal, EFigure::kRight},
    {"RightArrowOnCursor", &CGUIPlainCG::PaintRightArrowOnCursor, EBody::kOnCursor, EFigure::kRight},
    {"RightArrowPressed", &CGUIPlainCG::PaintRightArrowPressed, EBody::kPressed, EFigure::kRight},
    {"RightArrowDisabled", &CGUIPlainCG::PaintRightArrowDisabled, EBody::kDisabled, EFigure::kRight},
    {"CheckNormal", &CGUIPlainCG::PaintCheckNormal, EBody::kNormal, EFigure::kCheck},
    {"CheckOnCursor", &CGUIPlainCG::PaintCheckOnCursor, EBody::kOnCursor, EFigure::kCheck},
    {"CheckPressed", &CGUIPlainCG::PaintCheckPressed, EBody::kPressed, EFigure::kCheck},
    {"CheckDisabled", &CGUIPlainCG::PaintCheckDisabled, EBody::kDisabled, EFigure::kCheck},
};

std::vector<std::uint8_t> Reference(const SPainter& painter, int width, int height, SRGB base)
{
    return Look(painter.body, painter.figure, width, height, base).pixels;
}

class PlainLooks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(frame.IsStarted()); }

    // The picture the painter draws on a fresh construction sprite of state
    // 1 of a new part, four bytes a pixel.
    std::vector<std::uint8_t> Draw(CGUIPlainCG* plain, int width, int height)
    {
        auto* view = frame.Engine().GetMainScene().GetComponent(++m_number)->EnsurePartsView();
        EXPECT_TRUE(view->CreateConstructionSurface(width, height, 1));
        if (plain)
            plain->AddProcesses(view->GetLLParts(), width, height, 1);
        auto* sprite = static_cast<partsengine::CConstructionSprite*>(view->GetLLParts().GetSprite(1));
        EXPECT_TRUE(sprite->Build());
        ISurface* surface = view->GetPictureSurface();
        std::vector<std::uint8_t> pixels;
        if (!surface || surface->GetWidth() != width || surface->GetHeight() != height)
            return pixels;
        for (int y = 0; y < height; ++y)
            pixels.insert(pixels.end(), surface->GetPixelAddress(0, y), surface->GetPixelAddress(0, y) + width * 4);
        return pixels;
    }

    CPartsFrameFixture frame{CPartsFrameFixture::SOptions{}};
    int m_number = 10;
};

TEST_F(PlainLooks, EveryPainterDrawsWhatItsRulesGiveAtSizesWithAndWithoutBevel)
{
    struct SCase {
        int width, height;
        SRGB base;
    };
    // A usual button, a picture too small for the bevel, the height whose
    // arrow box is four rows, a white base whose brighter colours clamp,
    // and an unclamped dark base.
    const SCase cases[] = {{40, 24, {200, 200, 200}}, {7, 7, {120, 60, 30}}, {16, 10, {200, 200, 200}},
                           {12, 12, {255, 255, 255}}, {33, 21, {-30, 400, 90}}};
    for (const SCase& c : cases) {
        for (const SPainter& painter : kPainters) {
            CGUIPlainCG plain(painter.function, c.base.r, c.base.g, c.base.b);
            EXPECT_EQ(Draw(&plain, c.width, c.height), Reference(painter, c.width, c.height, c.base))
                << painter.name << " " << c.width << "x" << c.height;
            EXPECT_FALSE(plain.IsChanged()) << "drawing clears the mark";
        }
    }
}

TEST_F(PlainLooks, TheRulesEdgeCasesHoldInThePictures)
{
    // A white base: the top row is 255 (clamped from 265), the last
    // gradation row 245 inside the bevel, the dark edge 165.
    CGUIPlainCG white(&CGUIPlainCG::PaintButtonNormal, 255, 255, 255);
    const std::vector<std::uint8_t> pixels = Draw(&white, 12, 12);
    ASSERT_EQ(pixels.size(), 12u * 12 * 4);
    const auto at = [&](int x, int y) { return int(pixels[(std::size_t(y) * 12 + x) * 4]); };
    EXPECT_EQ(at(5, 0), 255);
    EXPECT_EQ(at(5, 9), 265 + (245 - 265) * 9 / 12) << "row 9 of the gradation";
    EXPECT_EQ(at(5, 11), 165);
    EXPECT_EQ(at(11, 5), 165);

    // A 16 x 10 up arrow: h = 4, so rows 3 to 6 (y0 = 3) and nothing
    // below; the last row is 2 x 2 + 1 pixels wide.
    CGUIPlainCG arrow(&CGUIPlainCG::PaintUpArrowNormal, 200, 200, 200);
    const std::vector<std::uint8_t> up = Draw(&arrow, 16, 10);
    const auto black = [&](int y) {
        int count = 0;
        for (int x = 0; x < 16; ++x)
            count += up[(std::size_t(y) * 16 + x) * 4] == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ((std::vector<int>{black(2), black(3), black(6), black(7)}), (std::vector<int>{0, 1, 5, 0}));

    // Without a painter function nothing is added: the surface stays
    // empty.
    CGUIPlainCG none;
    EXPECT_FALSE(none.IsChanged());
    EXPECT_EQ(Draw(&none, 9, 9), std::vector<std::uint8_t>(9 * 9 * 4, 0));
    none.SetPainter(&CGUIPlainCG::PaintCheckNormal);
    EXPECT_TRUE(none.IsChanged());
}

} // namespace
