// A Flat part's record loaded back into the part that already shows the
// same Flat: its replacement CGs and sounds come out as in a fresh part,
// on the GL device (Mesa's llvmpipe without a GPU) and the virtual sound
// device. The frames are kept as PNGs in the frame folder.
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsSound.h"
#include "parts/script/PartsEngineLibrary.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/core/PartsFrameSound.h"
#include "tests/parts/flat/FlatPartsFixture.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/SurfacePng.h"
#include "vm/tarnvm/ObjType.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using graphtest::SExpectedPixel;
using testsupport::CLibraryCaller;

constexpr std::uint32_t kRed = 0xE01E1EFF;
constexpr std::uint32_t kBadge = 0x2850DCFF;
// The Flat's sound "a" and the game's sound "r" are heard at half their
// level (the effects' factor): 1000 and 3000.
constexpr int kHeardOwn = 1;
constexpr int kHeardReplacement = 3;

SExpectedPixel Over(std::uint32_t rgba)
{
    return {double(rgba >> 24) / 255.0, double(rgba >> 16 & 0xFF) / 255.0, double(rgba >> 8 & 0xFF) / 255.0, 1.0};
}

// A 64 x 64 Flat "colors": its layer "a" shows the 32 x 32 picture "red"
// at the top left on frames 0 to 9, and its sound "a" sounds on frame 3.
flattest::Bytes Colors()
{
    flattool::SHeader header;
    header.framesPerSecond = 30;
    header.viewWidth = header.viewHeight = header.partWidth = header.partHeight = 64;
    flattool::CFlatWriter writer;
    writer.Header(header);
    writer.Library({flattool::TextureEntry("red", flattest::SolidPng(kRed, 32, 32)),
                    flattool::SoundEntry("a", soundtest::LevelWav(2000 * kHeardOwn, 441))});
    flattest::STimeLine main;
    flattool::SLayer layer{"a", "red", partsengine::flatformat::kLayerGraphic, 0, 10, {}, {}, {}};
    layer.frames.assign(10, {partsengine::CFlatKeyDataGraphic()});
    main.layers.push_back(layer);
    main.layers.push_back(flattest::SoundLayer("s", "a", {3}, 10));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

testsupport::CPartsFrameFixture::SOptions FrameOptions()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 64;
    options.height = 64;
    options.gl = true;
    options.cgs = {{"badge", flattest::SolidPng(kBadge, 20, 20)}};
    return options;
}

class FlatPartReload : public flattest::CFlatPartsTest {
protected:
    FlatPartReload()
        : CFlatPartsTest(FrameOptions()),
          m_sound(frame, {{"r.wav", soundtest::LevelWav(2000 * kHeardReplacement, 441)}})
    {
    }
    void SetUp() override
    {
        CFlatPartsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_sound.IsStarted());
        WriteArchive({{"colors", Colors()}});
    }

    CLibraryCaller::SResult Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments)
    {
        return m_caller.Call(function, std::move(arguments));
    }
    static tarnvm::CHLLArg I(int value) { return CLibraryCaller::Int(value); }
    tarnvm::CHLLArg S(const std::string& text) { return m_caller.String(text); }
    // Both replacements of the part's state 1 set, or removed.
    void Replace(int part, bool on)
    {
        if (on) {
            Call(751, {I(part), S("red"), S("badge"), I(1)});
            Call(757, {I(part), S("a"), S("r"), I(1)});
        } else {
            Call(753, {I(part), S("red"), I(1)});
            Call(759, {I(part), S("a"), I(1)});
        }
    }

    // The part's Flat sought back to frame 2 and drawn, then one step on to
    // frame 3: the frame and what its sound key was heard at (in
    // thousands).
    struct SShown {
        std::vector<std::uint8_t> pixels;
        int heard;
    };
    SShown Show(int part, const std::string& name)
    {
        EXPECT_EQ(Call(741, {I(part), I(2), I(1)}), CLibraryCaller::SResult::Bool(true));
        testsupport::CTestSurface shot(64, 64);
        frame.Update(0);
        EXPECT_TRUE(frame.Draw(shot, 0x00000000));
        testsupport::SaveSurfacePng(&shot, name);
        const std::uint8_t* first = shot.GetPixelAddress(0, 0);
        SShown shown{{first, first + std::size_t(shot.GetPitch()) * 64}, 0};
        frame.Update(34);
        EXPECT_EQ(Call(738, {I(part), I(1)}), CLibraryCaller::SResult::Int(3));
        shown.heard = m_sound.HeardFlatSounds();
        return shown;
    }

    partstest::CPartsFrameSound m_sound;
    CLibraryCaller m_caller{partsengine::PartsEngineDispatch};
};

TEST_F(FlatPartReload, ARecordLoadedOverTheSameFlatShowsItsReplacementsAsAFreshPartDoes)
{
    const struct {
        const char* what;
        bool saved;  // the record holds the replacements
    } cases[] = {{"saved with the replacements, loaded over none", true},
                 {"saved without, loaded over the replacements", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("flat_part_reload_") + (c.saved ? "replaced" : "own");
        ASSERT_EQ(Call(730, {I(1), S("colors"), I(1)}), CLibraryCaller::SResult::Bool(true));
        for (int i = 0; i < 3; ++i)
            frame.Update(34);
        Replace(1, c.saved);
        const std::int32_t record = m_caller.NewArray(tarnvm::typecode::Int);
        ASSERT_EQ(Call(801, {I(1), m_caller.RefArray(record)}), CLibraryCaller::SResult::Bool(true));
        Replace(1, !c.saved);

        ASSERT_EQ(Call(802, {I(1), m_caller.RefArray(record)}), CLibraryCaller::SResult::Bool(true));
        EXPECT_EQ(Call(752, {I(1), S("red"), I(1)}), CLibraryCaller::SResult::Text(c.saved ? "badge" : ""));
        const SShown kept = Show(1, name + "_kept");
        Engine().GetMainScene().GetStack().GetList().DeleteComponent(1);

        ASSERT_EQ(Call(802, {I(2), m_caller.RefArray(record)}), CLibraryCaller::SResult::Bool(true));
        const SShown fresh = Show(2, name + "_fresh");
        Engine().GetMainScene().GetStack().GetList().DeleteComponent(2);

        EXPECT_TRUE(kept.pixels == fresh.pixels) << "see the frames " << name << "_*";
        testsupport::CTestSurface expected(64, 64);
        std::copy(kept.pixels.begin(), kept.pixels.end(), expected.GetPixelAddress(0, 0));
        graphtest::CompareFrame(name + "_reference", expected, [&](int x, int y) -> SExpectedPixel {
            if (c.saved)
                return x < 20 && y < 20 ? Over(kBadge) : SExpectedPixel{};
            return x < 32 && y < 32 ? Over(kRed) : SExpectedPixel{};
        });
        EXPECT_EQ(kept.heard, c.saved ? kHeardReplacement : kHeardOwn);
        EXPECT_EQ(fresh.heard, kept.heard);
    }
}

} // namespace
