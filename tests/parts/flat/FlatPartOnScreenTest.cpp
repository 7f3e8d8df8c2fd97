// A Flat shown by a plain part, drawn on the GL device (Mesa's llvmpipe
// without a GPU) and compared with a reference computed here: its frames as
// it plays, a Flat made for another view size, clicks on it, a replaced CG,
// and the part through the parts-state image and its EX text. The frames
// are kept as PNGs in the frame folder.
#include "data/exfile/EXReaderCreators.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/PartsStateImage.h"
#include "parts/flat/FlatStopMotionData.h"
#include "parts/script/PartsEngineLibrary.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/flat/FlatPartsFixture.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/SurfacePng.h"
#include "vm/tarnvm/ObjType.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using flattest::Bytes;
using flattest::SolidPng;
using flattest::STimeLine;
using graphtest::SExpectedPixel;
using partsengine::CFlatKeyDataGraphic;
using partsengine::CFlatSprite;
using testsupport::CPartsFrameFixture;

struct SColour {
    int r, g, b;
};
constexpr SColour kAmber{200, 100, 50};
constexpr SColour kSky{40, 160, 220};
constexpr SColour kPictures[3] = {{230, 30, 30}, {30, 200, 60}, {60, 60, 240}};
constexpr SColour kWhite{250, 250, 250};
constexpr SColour kSwap{150, 40, 170};

std::uint32_t Rgba(const SColour& c, int alpha = 255)
{
    return std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | std::uint32_t(alpha);
}

// The colour at alpha a over transparent black, as the sprite draw blends.
SExpectedPixel Over(double r, double g, double b, double a = 1.0)
{
    return {r / 255.0 * a, g / 255.0 * a, b / 255.0 * a, a};
}
SExpectedPixel Over(const SColour& c, double a = 1.0) { return Over(c.r, c.g, c.b, a); }

bool Inside(int x, int y, int left, int top, int width, int height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

CFlatKeyDataGraphic At(float x, float y)
{
    CFlatKeyDataGraphic key;
    key.positionX = x;
    key.positionY = y;
    return key;
}

// A graphic layer showing the item with the key of each frame.
flattool::SLayer Keyed(const std::string& name, const std::string& item, int frames,
                       const std::function<CFlatKeyDataGraphic(int)>& key)
{
    flattool::SLayer layer{name, item, partsengine::flatformat::kLayerGraphic, 0, frames, {}, {}, {}};
    for (int frame = 0; frame < frames; ++frame)
        layer.frames.push_back({key(frame)});
    return layer;
}

flattool::SHeader Header(int viewWidth, int viewHeight)
{
    flattool::SHeader header;
    header.framesPerSecond = 30;
    header.viewWidth = viewWidth;
    header.viewHeight = viewHeight;
    header.partWidth = viewWidth;
    header.partHeight = viewHeight;
    return header;
}

// 20 frames of a 128 x 96 Flat: a tinted atlas piece moving right, a stop
// motion of three pictures four frames each (the last held), a nested time
// line moving its own atlas piece, and a white picture fading out.
Bytes ShowFlat()
{
    flattool::CFlatWriter writer;
    writer.Header(Header(128, 96));
    STimeLine inner;
    inner.layers.push_back(Keyed("piece", "sky", 20, [](int f) { return At(3.0f * float(f), 0); }));
    writer.Library({flattool::TextureEntry("m.png", SolidPng(Rgba(kPictures[0]), 12, 12)),
                    flattool::TextureEntry("m_01.png", SolidPng(Rgba(kPictures[1]), 12, 12)),
                    flattool::TextureEntry("m_02.png", SolidPng(Rgba(kPictures[2]), 12, 12)),
                    flattool::TextureEntry("w.png", SolidPng(Rgba(kWhite), 16, 16)),
                    flattool::StopMotionEntry("motion", "m.png", 4, partsengine::CFlatStopMotionData::kHoldLast),
                    flattool::TimeLineEntry("inner", flattool::WriteTimeLinePayload(inner, 15))});
    // A 32 x 16 atlas: amber on the left, sky on the right.
    auto* atlas = new testsupport::CTestSurface(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const SColour& c = x < 16 ? kAmber : kSky;
            std::uint8_t* p = atlas->GetPixelAddress(x, y);
            p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b), p[3] = 255;
        }
    writer.Atlases({{cgtool::WritePNG(atlas, 6, 8), {{"amber", 0, 0, 16, 16}, {"sky", 16, 0, 16, 16}}}});
    atlas->Release();
    STimeLine main;
    main.layers.push_back(Keyed("tinted", "amber", 20, [](int f) {
        CFlatKeyDataGraphic key = At(4.0f + float(f), 4);
        key.multiplyGreen = 128;
        key.multiplyBlue = 64;
        key.addBlue = 30;
        return key;
    }));
    main.layers.push_back(Keyed("motion", "motion", 20, [](int) { return At(40, 4); }));
    main.layers.push_back(Keyed("nested", "inner", 20, [](int) { return At(4, 30); }));
    main.layers.push_back(Keyed("fade", "w.png", 20, [](int f) {
        CFlatKeyDataGraphic key = At(60, 30);
        key.alpha = 255 - 20 * f;
        return key;
    }));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

// A 1280 x 720 Flat: a picture opaque on its left half only, one cut by the
// right edge of a 1024 x 768 view, one by its left edge and one below the
// Flat's own height.
Bytes WideFlat()
{
    auto* half = new testsupport::CTestSurface(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = half->GetPixelAddress(x, y);
            p[0] = std::uint8_t(kAmber.r), p[1] = std::uint8_t(kAmber.g), p[2] = std::uint8_t(kAmber.b);
            p[3] = x < 32 ? 255 : 0;
        }
    flattool::CFlatWriter writer;
    writer.Header(Header(1280, 720));
    writer.Library({flattool::TextureEntry("half", cgtool::WritePNG(half, 6, 8)),
                    flattool::TextureEntry("sky", SolidPng(Rgba(kSky), 64, 32))});
    half->Release();
    STimeLine main;
    main.layers.push_back(Keyed("half", "half", 10, [](int) { return At(200, 100); }));
    main.layers.push_back(Keyed("right", "sky", 10, [](int) { return At(1000, 650); }));
    main.layers.push_back(Keyed("left", "sky", 10, [](int) { return At(-20, 0); }));
    main.layers.push_back(Keyed("low", "sky", 10, [](int) { return At(300, 740); }));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

// 20 frames of an 8 x 8 picture "p" moving two pixels a frame, stopped by a
// script key on frame 6.
Bytes StopFlat()
{
    flattool::CFlatWriter writer;
    writer.Header(Header(128, 96));
    writer.Library({flattool::TextureEntry("p", SolidPng(Rgba(kSky), 8, 8))});
    STimeLine main;
    main.layers.push_back(Keyed("L", "p", 20, [](int f) { return At(2.0f * float(f), 0); }));
    main.layers.push_back(flattest::ScriptLayer("S", {flattool::MakeScriptKey(6, -1, true)}, 20));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

CPartsFrameFixture::SOptions FrameOptions(int width, int height)
{
    CPartsFrameFixture::SOptions options;
    options.width = width;
    options.height = height;
    options.gl = true;
    options.cgs = {{"swap", SolidPng(Rgba(kSwap), 20, 20)}};
    return options;
}

class FlatPartOnScreen : public flattest::CFlatPartsTest {
protected:
    explicit FlatPartOnScreen(int width = 128, int height = 96)
        : CFlatPartsTest(FrameOptions(width, height)), m_width(width), m_height(height)
    {
    }
    void SetUp() override
    {
        CFlatPartsTest::SetUp();
        if (IsSkipped())
            return;
        WriteArchive({{"show", ShowFlat()}, {"wide", WideFlat()}, {"stop", StopFlat()}});
    }

    // A part at the place showing the Flat in state 1.
    CFlatSprite* FlatPart(int number, const std::string& name, float x, float y)
    {
        Engine().GetMainScene().GetComponent(number)->SetPos(x, y);
        CFlatSprite* sprite = Sprite(number);
        EXPECT_TRUE(sprite->LoadFlat(name));
        return sprite;
    }
    // The frame after a parts update of the elapsed time, drawn over
    // transparent black.
    void Shoot(testsupport::CTestSurface& shot, int elapsed)
    {
        frame.Update(elapsed);
        EXPECT_TRUE(frame.Draw(shot, 0x00000000));
    }
    static std::vector<std::uint8_t> Pixels(testsupport::CTestSurface& shot)
    {
        const std::uint8_t* first = shot.GetPixelAddress(0, 0);
        return {first, first + std::size_t(shot.GetPitch()) * std::size_t(shot.GetHeight())};
    }

    int m_width;
    int m_height;
};

TEST_F(FlatPartOnScreen, AFlatPlaysInItsPartAsTheReferenceSays)
{
    CFlatSprite* sprite = FlatPart(1, "show", 8, 8);
    // Each game frame of 34 ms is one step at 30 frames a second.
    const struct {
        int frame;
        int steps;  // game frames since the last shot
    } shots[] = {{0, 0}, {5, 5}, {12, 7}};
    for (const auto& s : shots) {
        for (int i = 1; i < s.steps; ++i)
            frame.Update(34);
        testsupport::CTestSurface shot(m_width, m_height);
        Shoot(shot, s.steps ? 34 : 0);
        ASSERT_EQ(sprite->GetCurrentFrame(), s.frame);
        const int f = s.frame;
        graphtest::CompareFrame("flat_part_frame_" + std::to_string(f), shot, [&](int x, int y) -> SExpectedPixel {
            if (Inside(x, y, 12 + f, 12, 16, 16))
                return Over(kAmber.r, kAmber.g * 128 / 255.0, kAmber.b * 64 / 255.0 + 30);
            if (Inside(x, y, 48, 12, 12, 12))
                return Over(kPictures[std::min(f / 4, 2)]);
            if (Inside(x, y, 12 + 3 * f, 38, 16, 16))
                return Over(kSky);
            if (Inside(x, y, 68, 38, 16, 16))
                return Over(kWhite, (255 - 20 * f) / 255.0);
            return {};
        });
    }
}

class FlatPartInAnotherView : public FlatPartOnScreen {
protected:
    FlatPartInAnotherView() : FlatPartOnScreen(1024, 768) {}
    void SetUp() override
    {
        FlatPartOnScreen::SetUp();
        if (IsSkipped())
            return;
        Engine().GetMainScene().GetStack().EnableInput();
    }
    // The part number the left click at the place reports (0: none).
    int ClickedAt(int x, int y)
    {
        constexpr int kLeft = 1;
        input.MoveTo(x, y);
        frame.Update(16);
        input.Hold(kLeft);
        frame.Update(16);
        input.Release(kLeft);
        frame.Update(16);
        return Engine().GetCurrentControllerState();
    }

    testsupport::CFakeInputEngine input{frame.MainSystem()};
};

TEST_F(FlatPartInAnotherView, AFlatMadeForAnotherViewSizeKeepsItsPixelsOneToOneFromTheTopLeft)
{
    // The Flat's camera places its pixels as the view's own camera does,
    // from the top left, one to one: the view shows what of the 1280 x 720
    // Flat falls inside 1024 x 768, nothing cut at the Flat's own height.
    FlatPart(2, "wide", 0, 0);
    testsupport::CTestSurface shot(m_width, m_height);
    Shoot(shot, 0);
    graphtest::CompareFrame("flat_part_wide", shot, [&](int x, int y) -> SExpectedPixel {
        if (Inside(x, y, 200, 100, 32, 32))
            return Over(kAmber);
        if (Inside(x, y, 1000, 650, 64, 32) || Inside(x, y, -20, 0, 64, 32) || Inside(x, y, 300, 740, 64, 32))
            return Over(kSky);
        return {};
    });

    Engine().GetMainScenePart(2)->EditModel().clickAllowed = true;
    EXPECT_EQ(ClickedAt(210, 116), 2) << "an opaque pixel";
    EXPECT_EQ(ClickedAt(190, 116), 0) << "beside the picture";
    Engine().GetMainScenePart(2)->EditModel().pixelHitTest = true;
    EXPECT_EQ(ClickedAt(250, 116), 0) << "a transparent pixel, tested";
    EXPECT_EQ(ClickedAt(220, 110), 2);
    Engine().GetMainScenePart(2)->EditModel().pixelHitTest = false;
    EXPECT_EQ(ClickedAt(250, 116), 2) << "without the pixel test the whole picture takes it";
}

TEST_F(FlatPartOnScreen, AReplacedCGShowsFromTheNextFrameAndItsRemovalBringsTheFlatsOwnBack)
{
    CFlatSprite* sprite = FlatPart(3, "stop", 100, 60);
    testsupport::CLibraryCaller caller{partsengine::PartsEngineDispatch};
    const auto shown = [&](const std::string& name, bool swapped) {
        testsupport::CTestSurface shot(m_width, m_height);
        Shoot(shot, 0);
        graphtest::CompareFrame(name, shot, [&](int x, int y) -> SExpectedPixel {
            if (swapped)
                return Inside(x, y, 100, 60, 20, 20) ? Over(kSwap) : SExpectedPixel{};
            return Inside(x, y, 100, 60, 8, 8) ? Over(kSky) : SExpectedPixel{};
        });
    };
    sprite->SetPaused(true);
    shown("flat_part_own_cg", false);
    caller.Call(751, {caller.Int(3), caller.String("p"), caller.String("swap"), caller.Int(1)});
    shown("flat_part_replaced_cg", true);
    caller.Call(753, {caller.Int(3), caller.String("p"), caller.Int(1)});
    shown("flat_part_restored_cg", false);
}

TEST_F(FlatPartOnScreen, AFlatPartComesBackThroughThePartsStateImageAtRestOnItsStopKey)
{
    CFlatSprite* sprite = FlatPart(4, "stop", 10, 50);
    frame.Update(0);
    for (int i = 0; i < 10; ++i)
        frame.Update(34);
    ASSERT_EQ(sprite->GetCurrentFrame(), 6);
    testsupport::CTestSurface saved(m_width, m_height);
    Shoot(saved, 16);
    graphtest::CompareFrame("flat_part_state_saved", saved, [&](int x, int y) -> SExpectedPixel {
        return Inside(x, y, 22, 50, 8, 8) ? Over(kSky) : SExpectedPixel{};
    });

    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    tarnvm::IVMArray* array = machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    ASSERT_TRUE(partsengine::SavePartsState(Engine(), array));
    Engine().GetMainScene().GetStack().GetList().DeleteComponent(4);
    testsupport::CTestSurface empty(m_width, m_height);
    Shoot(empty, 16);
    EXPECT_NE(Pixels(empty), Pixels(saved));

    ASSERT_TRUE(partsengine::LoadPartsState(Engine(), array));
    CFlatSprite* loaded = Sprite(4);
    EXPECT_EQ(loaded->GetFlatName(), "stop");
    EXPECT_EQ(loaded->GetCurrentFrame(), 6) << "the silent replay rests on the stop key";
    testsupport::CTestSurface restored(m_width, m_height);
    Shoot(restored, 16);
    testsupport::SaveSurfacePng(&restored, "flat_part_state_restored");
    EXPECT_TRUE(Pixels(restored) == Pixels(saved)) << "see the frames flat_part_state_*";
}

TEST_F(FlatPartOnScreen, APartsEXTextNamingAFlatReadsBackIntoAnotherPart)
{
    CFlatSprite* sprite = FlatPart(5, "stop", 0, 0);
    sprite->SetSurfaceArea(common::CRect(1, 2, 3, 4));
    sprite->SetCGProxy("p", "swap");
    std::string text;
    ASSERT_TRUE(Engine().GetMainScenePart(5)->WriteEXText("*\t", text));
    EXPECT_NE(text.find(T("パーツタイプ = \"フラットパーツ\"")), std::string::npos) << platform::Cp932ToUtf8(text);
    text = "p5\n" + text;
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    ASSERT_NE(ex, nullptr);
    partsengine::CGUIComponent* copy = Engine().GetMainScene().GetComponent(6);
    EXPECT_TRUE(copy->ReadEX(0, 5, ex->GetTree("p5")));
    ex->Release();
    ASSERT_EQ(copy->GetKind(1), partsengine::kSpriteFlat);
    CFlatSprite* read = Sprite(6);
    EXPECT_EQ(read->GetFlatName(), "stop");
    EXPECT_EQ(read->GetSurfaceArea(), common::CRect(1, 2, 3, 4));
    EXPECT_EQ(read->GetCGProxy("p"), "swap");
}

} // namespace
