// The text sprite as a plain part's state sprite: through the part's record
// and EX text, and drawn by the parts engine's frame on the GL device.

#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/text/GlyphAtlas.h"
#include "parts/sprites/text/TextSprite.h"
#include "platform/ShiftJIS.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/core/EngineSpriteBytes.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/parts/sprites/text/TextComposition.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/PeakAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using partsengine::CLLParts;
using partsengine::CTextSprite;

class TextPart : public partstest::PartsStackTest {
protected:
    void SetUp() override
    {
        partstest::PartsStackTest::SetUp();
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
    }
    void TearDown() override
    {
        DestroyTextSurfaceManager();
        partstest::PartsStackTest::TearDown();
    }

    CLLParts& PlainPart(int number) { return Part(number)->EnsurePartsView()->GetLLParts(); }

    static std::vector<std::uint8_t> Record(const partsengine::CSprite& sprite)
    {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(sprite.Save(maker));
        return maker.GetImage();
    }
};

TEST_F(TextPart, APlainPartKeepsItsTextThroughItsRecordAndEXText)
{
    CLLParts& source = PlainPart(3);
    auto* text = static_cast<CTextSprite*>(source.SetSpriteType(partsengine::kSpriteText, 1));
    ASSERT_EQ(text->GetType(), 19);
    text->SetTagProcessing(true);
    text->SetCharacterTime(30);
    text->SetText("a${font size=24}b${/font}\nc");
    text->AddHighlight(0, 2, 1, 2, 3);
    ASSERT_TRUE(text->SetSurfaceArea(0, 4, 50, 20));

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(source.Save(maker));
    const auto& bytes = maker.GetImage();
    CLLParts& loaded = PlainPart(4);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded.Load(40, reader, false));
    ASSERT_EQ(loaded.GetSpriteType(1), 19);
    const auto& back = *static_cast<CTextSprite*>(loaded.GetSprite(1));
    EXPECT_EQ(Record(back), Record(*text));
    EXPECT_EQ(back.GetRuns().size(), text->GetRuns().size());

    std::string ex = "part\r\n";
    ASSERT_TRUE(source.WriteEXText("*\t", ex));
    IEXReader* tree = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(ex.data()), int(ex.size()));
    ASSERT_NE(tree, nullptr);
    CLLParts& read = PlainPart(5);
    ASSERT_TRUE(read.ReadEX(40, tree->GetTree("part"), false));
    ASSERT_EQ(read.GetSpriteType(1), 19);
    EXPECT_EQ(Record(*read.GetSprite(1)), Record(*text));
    tree->Release();
}

// Text parts at rest are not placed again: after each change below, the
// glyphs of the scene updated frame after frame must hold, byte for byte,
// what a scene built afresh with every change so far holds.
TEST_F(TextPart, ARestingTextHoldsWhatAFreshUpdateGivesAfterEveryChange)
{
    using Layers = partsengine::CGUIControllerStack;
    const auto textOf = [](Layers& stack, int number, int state = 1) {
        auto* view = stack.GetList().GetComponent(number)->EnsurePartsView();
        return static_cast<CTextSprite*>(view->GetLLParts().SetSpriteType(partsengine::kSpriteText, state));
    };
    // Part 3 (with a text for its second look) under part 2, and part 4
    // beside them.
    const auto build = [&](Layers& stack) {
        stack.GetList().GetComponent(2)->GetTreeUnit().InsertChild(0, 3);
        stack.GetList().GetComponent(2)->SetPos(20, 30);
        stack.GetList().GetComponent(4)->SetPos(10, 100);
        textOf(stack, 3)->SetText("ab\ncd");
        textOf(stack, 3, 2)->SetText("AB");
        textOf(stack, 4)->SetText("xyz");
    };
    const auto bytes = [&](Layers& stack) {
        std::string all;
        for (int number : {3, 4}) {
            std::vector<partsengine::CSpriteSurface*> glyphs;
            textOf(stack, number)->CollectSprites(glyphs);
            all += std::to_string(number) + ":";
            for (const partsengine::CSpriteSurface* glyph : glyphs)
                all += glyph->GetSprite() ? partstest::EngineSpriteBytes(*glyph->GetSprite()) : std::string("none");
        }
        return all;
    };
    const std::vector<SRestStep> steps = {
        {"at rest", [](Layers&) {}},
        {"parent moved", [](Layers& s) { s.GetList().GetComponent(2)->SetPos(24, 36); }},
        {"parent's alpha", [](Layers& s) { s.GetList().GetComponent(2)->EditModel().alpha = 100; }},
        {"text", [&](Layers& s) { textOf(s, 3)->SetText("abc\nd"); }},
        {"window", [&](Layers& s) { ASSERT_TRUE(textOf(s, 3)->SetSurfaceArea(2, 0, 14, 40)); }},
        {"highlight", [&](Layers& s) { textOf(s, 3)->AddHighlight(1, 2, 9, 8, 7); }},
        {"highlights gone", [&](Layers& s) { textOf(s, 3)->ClearHighlights(); }},
        {"colour", [&](Layers& s) { textOf(s, 4)->SetFontColor(200, 10, 10); }},
        {"tracking", [&](Layers& s) { textOf(s, 4)->SetTracking(3); }},
        {"texts exchanged", [&](Layers& s) { textOf(s, 3)->SwapText(*textOf(s, 4)); }},
        {"second look",
         [](Layers& s) {
             s.GetList().GetComponent(3)->EditModel().clickAllowed = true;
             s.GetList().GetComponent(3)->GetView()->SetVisualState(2);
         }},
        {"first look", [](Layers& s) { s.GetList().GetComponent(3)->GetView()->SetVisualState(1); }},
        {"parent hidden", [](Layers& s) { s.GetList().GetComponent(2)->EditModel().shown = false; }},
        {"parent shown", [](Layers& s) { s.GetList().GetComponent(2)->EditModel().shown = true; }},
    };

    ExpectEachStepRestsAsAFreshScene(steps, build, [&](Layers& live, Layers& fresh, int frame) {
        EXPECT_EQ(bytes(live), bytes(fresh)) << "frame " << frame;
    });
}

// Only the text of the part's shown look shows; a text of another look is
// placed hidden, and each shows again when its look comes back.
TEST_F(TextPart, OnlyTheTextOfTheShownLookShows)
{
    partsengine::CGUIComponent* part = Part(3);
    part->EditModel().clickAllowed = true;
    CTextSprite* texts[3] = {};
    for (int state : {1, 2}) {
        texts[state] = static_cast<CTextSprite*>(PlainPart(3).SetSpriteType(partsengine::kSpriteText, state));
        texts[state]->SetText(state == 1 ? "ab" : "AB");
    }
    const auto shown = [&](int state) {
        std::vector<partsengine::CSpriteSurface*> glyphs;
        texts[state]->CollectSprites(glyphs);
        std::string flags;
        for (const partsengine::CSpriteSurface* glyph : glyphs)
            flags += glyph->GetSprite() && glyph->GetSprite()->shown ? '1' : '0';
        return flags;
    };
    for (int look : {1, 2, 1}) {
        part->GetView()->SetVisualState(look);
        Stack().Update(16, 16, true, 1.0f, 1.0f);
        EXPECT_EQ(shown(1), look == 1 ? "11" : "00") << "look " << look;
        EXPECT_EQ(shown(2), look == 2 ? "11" : "00") << "look " << look;
    }
}

// Its clock moves a fading text on while its part rests.
TEST_F(TextPart, AFadingTextFadesInWhileItsPartRests)
{
    auto* text = static_cast<CTextSprite*>(PlainPart(3).SetSpriteType(partsengine::kSpriteText, 1));
    text->SetCharacterTime(50);
    text->SetText("ab");
    std::vector<int> alphas;
    for (int frame = 0; frame < 4; ++frame) {
        Stack().Update(100, 100, true, 1.0f, 1.0f);
        alphas.push_back(text->GetRuns().front()->GetGlyphs()[1]->GetSprite()->alpha & 0xFF);
    }
    EXPECT_EQ(alphas, (std::vector<int>{63, 191, 255, 255}));
}

class TextPartFrame : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_text)
            DestroyTextSurfaceManager();
    }
    // Part 3 of a frame of the size on the GL device, made a text part;
    // null where no GL context can be made.
    CTextSprite* StartText(int width, int height)
    {
        options.width = width;
        options.height = height;
        options.gl = true;
        frame.emplace(options);
        if (!frame->IsStarted())
            return nullptr;
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
        part = frame->Engine().GetMainScene().GetComponent(3);
        m_text = static_cast<CTextSprite*>(
            part->EnsurePartsView()->GetLLParts().SetSpriteType(partsengine::kSpriteText, 1));
        return m_text;
    }

    testsupport::CPartsFrameFixture::SOptions options;
    std::optional<testsupport::CPartsFrameFixture> frame;
    partsengine::CGUIComponent* part = nullptr;

private:
    CTextSprite* m_text = nullptr;
};

TEST_F(TextPartFrame, ATextPartDrawnByThePartsEngineMatchesItsGlyphs)
{
    CTextSprite* text = StartText(160, 64);
    if (!text)
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    text->SetTagProcessing(true);
    text->SetCharacterTime(40);
    text->SetText(texttest::kFramedText);
    text->AddHighlight(2, 2, 40, 80, 200);
    part->SetPos(8, 24);
    // The frames at 0, 150 and 1000 milliseconds.
    for (int step : {0, 150, 850}) {
        frame->Update(step);
        SCOPED_TRACE(text->GetElapsed());
        testsupport::CTestSurface picture(options.width, options.height);
        ASSERT_TRUE(frame->Draw(picture));
        const std::vector<double> expected = texttest::Compose(*text, options.width, options.height);
        graphtest::CompareFrame("text_part_engine_" + std::to_string(text->GetElapsed()), picture,
                                [&](int x, int y) {
                                    const double* p = &expected[std::size_t((y * options.width + x) * 4)];
                                    return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
                                });
    }
    EXPECT_TRUE(text->IsDisplayFinished());
}

// A highlighted line shows its characters' cells (each glyph's width and
// the tracking after it, the run's height) filled with the highlights'
// colours behind its glyphs, the later highlight over the earlier where
// they meet, as when each highlighted character had a picture of its own.
// The expected frame is worked from the glyphs' places and the highlights,
// not from the sprites that draw them.
TEST_F(TextPartFrame, AHighlightedLineShowsItsCellsFilledBehindItsGlyphs)
{
    CTextSprite* text = StartText(320, 48);
    if (!text)
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    text->SetFontSize(24);
    text->SetTracking(2);
    text->SetText("Highlighted, W/i line");
    part->SetPos(8, 12);
    // Frame after frame the highlights take new colours and places, as a
    // script animating them gives them: each frame shows its own.
    const std::vector<std::vector<partsengine::CTextHighlightModel>> frames = {
        {{1, 8, 200, 40, 30}, {6, 7, 30, 60, 220}, {18, 100, 20, 160, 60}},
        {{1, 8, 201, 40, 30}, {6, 7, 30, 61, 220}, {18, 100, 20, 160, 61}},
        {{1, 8, 30, 60, 220}, {6, 2, 200, 40, 30}, {12, 3, 200, 40, 30}},
        {{0, 21, 240, 200, 10}},
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        text->ClearHighlights();
        for (const partsengine::CTextHighlightModel& h : frames[f])
            text->AddHighlight(h.start, h.count, h.red, h.green, h.blue);
        frame->Update(16);
        testsupport::CTestSurface picture(options.width, options.height);
        ASSERT_TRUE(frame->Draw(picture));

        ASSERT_EQ(text->GetRuns().size(), 1u);
        const partsengine::CTextLineSprite& run = *text->GetRuns()[0];
        const auto& glyphs = run.GetGlyphs();
        std::vector<double> expected(std::size_t(options.width * options.height * 4), 0.0);
        for (const partsengine::CTextHighlightModel& highlight : text->GetHighlights())
            for (int i = std::max(highlight.start, 0); i <= highlight.end && i < int(glyphs.size()); ++i) {
                const ririduri::CSprite* glyph = glyphs[std::size_t(i)]->GetSprite();
                const int left = int(std::lround(glyph->projected[0].x));
                const int bottom = int(std::lround(glyph->projected[3].y));
                const int right = left + glyphs[std::size_t(i)]->GetWidth() + 2;
                for (int y = std::max(bottom - int(run.GetHeight()), 0); y < std::min(bottom, options.height); ++y)
                    for (int x = std::max(left, 0); x < std::min(right, options.width); ++x) {
                        double* p = &expected[std::size_t((y * options.width + x) * 4)];
                        p[0] = highlight.red / 255.0;
                        p[1] = highlight.green / 255.0;
                        p[2] = highlight.blue / 255.0;
                        p[3] = 1.0;
                    }
            }
        for (const auto& glyph : glyphs)
            texttest::ComposeSprite(expected, options.width, options.height, *glyph);
        graphtest::CompareFrame("text_part_highlighted_line_" + std::to_string(f), picture, [&](int x, int y) {
            const double* p = &expected[std::size_t((y * options.width + x) * 4)];
            return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
        });
    }
}

// The text's glyphs composed from each character rendered afresh by the
// text-surface manager, not from the pages they were copied to.
std::vector<double> FreshGlyphs(const CTextSprite& text, int width, int height)
{
    std::vector<double> rgba(std::size_t(width * height * 4), 0.0);
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    const auto compose = [&](const std::string& characters, const textsurface::CTextSurfaceProperty& property,
                             const partsengine::SpriteSurfaceList& glyphs) {
        std::size_t at = 0;
        for (const auto& glyph : glyphs) {
            const std::size_t length =
                at + 1 < characters.size() && IsShiftJISLeadByte(std::uint8_t(characters[at])) ? 2 : 1;
            ISurface* fresh = manager->GetTextSurface(property, characters.substr(at, length));
            at += length;
            if (!fresh)
                continue;
            texttest::ComposeSprite(rgba, width, height, *glyph, fresh);
            fresh->Release();
        }
    };
    for (const auto& run : text.GetRuns()) {
        compose(run->GetText(), run->GetDecoration().property, run->GetGlyphs());
        compose(run->GetRuby(), run->GetRubyDecoration().property, run->GetRubyGlyphs());
    }
    return rgba;
}

// A counter whose digits and colour change before every frame, as a label
// fading through colours shows it, alone and under a ruby whose text and
// colour change too: for 1,500 frames each frame shows its characters as
// the renderer draws them afresh, while the glyph pages fill and start
// again many times, and pictures of a page's size (a page, or its texture
// on the device) are made only as the pages fill, not for every new look:
// a frame that copied a held page and gave the copy a texture of its own
// made two or more of them, freed a frame later.
TEST_F(TextPartFrame, ATextInANewLookEveryFrameShowsItsFreshGlyphsAndMakesNoPageAFrame)
{
    CTextSprite* text = StartText(360, 64);
    if (!text)
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "allocations are counted only under the sanitizers";
    text->SetTagProcessing(true);
    text->SetFontSize(32);
    part->SetPos(4, 22);
    constexpr int kFrames = 1500;
    constexpr std::size_t kPageBytes = std::size_t(partsengine::CGlyphAtlas::kPageSize) *
                                       partsengine::CGlyphAtlas::kPageSize * 4;
    struct SCase {
        const char* name;
        // The text of frame i.
        std::string (*text)(int i);
    };
    const SCase cases[] = {
        {"counter",
         [](int i) {
             char counter[32];
             std::snprintf(counter, sizeof counter, "Counter %012d", i * 7919);
             return std::string(counter);
         }},
        {"ruby",
         [](int i) {
             char text[96];
             std::snprintf(text, sizeof text, "${ruby text=\"%03d\" r=%d g=128 b=%d}\x8a\xbf\x8e\x9a${/ruby} %010d",
                           i % 1000, i / 256 * 53 % 256, i % 256, i * 7919);
             return std::string(text);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        int compared = 0;
        const std::int64_t large = testsupport::CountAllocationsOfAtLeast(kPageBytes, [&] {
            for (int i = 0; i < kFrames; ++i) {
                text->SetText(c.text(i));
                text->SetFontColor(i % 256, i / 256 * 37 % 256, 128);
                frame->Update(16);
                testsupport::CTestSurface picture(options.width, options.height);
                ASSERT_TRUE(frame->Draw(picture));
                if (i % 10 != 0 && i != kFrames - 1)
                    continue;
                SCOPED_TRACE(i);
                ++compared;
                const std::vector<double> expected = FreshGlyphs(*text, options.width, options.height);
                const auto reference = [&](int x, int y) {
                    const double* p = &expected[std::size_t((y * options.width + x) * 4)];
                    return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
                };
                if (i == 0 || i == kFrames - 1) {
                    graphtest::CompareFrame("text_part_new_look_" + std::string(c.name) + "_" + std::to_string(i),
                                            picture, reference);
                    continue;
                }
                int bad = 0;
                for (int y = 0; y < options.height; ++y)
                    for (int x = 0; x < options.width; ++x) {
                        const graphtest::SExpectedPixel want = reference(x, y);
                        const double channels[4] = {want.r, want.g, want.b, want.a};
                        for (int k = 0; k < 4; ++k)
                            bad += std::abs(picture.Pixel(x, y)[k] - int(std::lround(channels[k] * 255.0))) > 1;
                    }
                ASSERT_EQ(bad, 0) << "channels that differ in frame " << i;
            }
        });
        EXPECT_EQ(compared, kFrames / 10 + 1);
        EXPECT_LE(large, kFrames / 10) << "blocks of a page's size or more made in " << kFrames << " frames";
    }
}

} // namespace
