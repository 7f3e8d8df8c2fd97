// The script's Flat functions through the library's entry, on a part of the
// main scene and frames the test runs.
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"
#include "parts/flat/FlatSpriteView.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/sprites/SpriteSurface.h"
#include "platform/TextCodec.h"
#include "tests/parts/flat/FlatPartsFixture.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using flattest::Bytes;
using flattool::MakeScriptKey;
using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

// Packs two small Flats into an archive, starts the Flat engine on it and drives playback,
// seeking, replacement and lookup through numbered script functions. Time moves only when a test
// runs frames, so each expected frame number can be counted by hand. The Flat named a has a
// picture layer and a script label, while bare has no timeline and serves as the empty case. Most
// checks read state back through script getters; the sprite itself is consulted only for what is
// really shown.
class PlainPartFlat : public PartsScriptTest {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override { options.debugMode = true; }
    void SetUp() override
    {
        // The base set-up comes first because it provides the frame whose folder receives the
        // files below.
        PartsScriptTest::SetUp();
        flattool::SHeader header;
        header.framesPerSecond = 30;
        header.partWidth = 8;
        header.partHeight = 8;
        flattool::CFlatWriter writer;
        writer.Header(header);
        // The two textures differ in size and are written as p, then o. The name list answers o
        // before p, so its order is not the order of writing.
        writer.Library({flattool::TextureEntry("p", flattest::PngOf(8, 8)), flattool::TextureEntry("o", flattest::PngOf(4, 4))});
        flattest::STimeLine main;
        // The layer shows p over 100 frames, numbered 0 to 99. That is where the last frame number
        // 99 in the tests comes from.
        main.layers.push_back(flattest::MarkedLayer("L", "p", 0, 100));
        // The script key puts the label mark on frame 60, the target of the label lookups and
        // jumps.
        main.layers.push_back(flattest::ScriptLayer("S", {MakeScriptKey(60, -1, false, "mark")}, 100));
        writer.MainTimeLine(main);
        flattool::CFlatWriter bare;
        bare.Header(header);
        std::vector<obkpack::SPackEntry> entries = {{"a", writer.GetBytes()}, {"bare", bare.GetBytes()}};
        std::vector<std::uint8_t> image;
        std::string error;
        obkpack::SPackOptions pack;
        pack.version = 3;
        ASSERT_TRUE(obkpack::BuildOBKImage(entries, pack, image, error)) << error;
        m_frame->Folder().WriteHostFile("codeFlat.obk", std::string(image.begin(), image.end()));
        // A valid Flat outside the debug folders. The path that climbs out of them has a real file
        // to hit, so its refusal is not just a missing file.
        m_frame->Folder().WriteHostFile("outside.flat", std::string(bare.GetBytes().begin(), bare.GetBytes().end()));
        // Runs last, when the archive is already in the folder.
        ASSERT_TRUE(partsengine::GetFlatEngine(Engine())->Initialize());
    }
    // The game frames: each 34 ms, one Flat step at 30 frames a second.
    void Frames(int count)
    {
        // At 30 frames a second a step takes 33.3 ms. A tick of 34 ms just covers it, while one of
        // 33 ms could pass without a step.
        for (int i = 0; i < count; ++i)
            m_frame->Update(34);
    }
    // Returns null unless the state holds kind 26, the Flat sprite, because the static cast is
    // valid only for that kind.
    partsengine::CFlatSprite* Sprite(int number, int state)
    {
        auto* sprite = Engine().GetMainScene().GetStack().GetPartsView(number)->GetLLParts().GetSprite(state);
        return sprite->GetType() == 26 ? static_cast<partsengine::CFlatSprite*>(sprite) : nullptr;
    }
};

TEST_F(PlainPartFlat, LoadsPlayAndAFailedOneKeepsTheFlatPlaying)
{
    ASSERT_EQ(Call(730, {I(5), S("a"), I(1)}), Result::Bool(true));
    // The first frame after a load shows frame 0 without advancing, so four frames lead to 3.
    Frames(4);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(3));
    // The name loaded: nothing is read again and the clock runs on.
    EXPECT_EQ(Call(730, {I(5), S("a.flat"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(730, {I(5), S("a"), I(1)}), Result::Bool(true));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(730, {I(5), S("unknown"), I(1)}), Result::Bool(false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("【unknown】フラットファイルが読み込めませんでした"),
              std::string::npos);
    EXPECT_EQ(Call(733, {I(5), I(1)}), Result::Text("a"));
    // One more frame gives 4. Neither the repeated loads nor the failed one restarted the clock or
    // replaced the Flat.
    Frames(1);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(4));
    EXPECT_EQ(Call(763, {I(5), I(1)}), Result::Int(30));
    EXPECT_EQ(Call(742, {I(5), I(1)}), Result::Int(99));
    // The set-up gives a frame rate and a part size but no such size, so 1280 and 720 are
    // defaults.
    EXPECT_EQ(Call(766, {I(5), I(1)}), Result::Int(1280));
    EXPECT_EQ(Call(767, {I(5), I(1)}), Result::Int(720));
    // 736 tells whether playback has reached its end. 740 jumps there, and the answer changes at
    // once with no frame in between.
    EXPECT_EQ(Call(736, {I(5), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(740, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(736, {I(5), I(1)}), Result::Bool(true));
}

TEST_F(PlainPartFlat, StoppedItStandsUntilStartedAndSeeksAnswerTheirTargetAtOnce)
{
    // 731 loads like 730 but leaves the clock stopped, so five frames pass and the position is
    // still 0.
    ASSERT_EQ(Call(731, {I(5), S("a"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(737, {I(5), I(1)}), Result::Bool(true));
    Frames(5);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(0));
    EXPECT_EQ(Call(735, {I(5), I(1)}), Result::Bool(true));
    Frames(5);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(5));

    struct SCase {
        int to;
        int answered;  // at once
        int shown;     // after a frame
    };
    // A seek stores its target unchecked and answers it at once; the next frame brings it into
    // range, so 2147483647 becomes 99. The clock is stopped through 734 for that frame, otherwise
    // a step would be added and 2 would show as 3, and 735 starts it again for the next case.
    for (const SCase& c : {SCase{2, 2, 2}, SCase{20, 20, 20}, SCase{2147483647, 2147483647, 99}}) {
        EXPECT_EQ(Call(741, {I(5), I(c.to), I(1)}), Result::Bool(true));
        EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(c.answered)) << c.to;
        Call(734, {I(5), I(1)});
        Frames(1);
        EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(c.shown)) << c.to;
        Call(735, {I(5), I(1)});
    }
    EXPECT_EQ(Call(745, {I(5), S("mark"), I(1)}), Result::Int(60));
    // An unknown label in a loaded Flat answers -1. Without any Flat the same function answers 0,
    // as the table in the next test shows.
    EXPECT_EQ(Call(745, {I(5), S("none"), I(1)}), Result::Int(-1));
    Call(746, {I(5), S("mark"), I(1)});
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(60));
    // Back to the start with the clock running: as after a load, the first frame shows 0 and does
    // not advance.
    Call(739, {I(5), I(1)});
    Frames(1);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(0));
    // NaN as the time scale stands the clock still.
    Call(761, {I(5), F(std::nanf("")), I(1)});
    Frames(3);
    EXPECT_EQ(Call(738, {I(5), I(1)}), Result::Int(0));
}

TEST_F(PlainPartFlat, AnswersWithoutAFlatOrAPart)
{
    struct SCase {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result result;
    };
    // Part 6 has no Flat and 0 is no part number. The answers are not uniform: without a Flat
    // playback counts as ended, the last frame is -1 and the time scale is 1.
    const std::vector<SCase> cases = {
        {745, {I(6), S("mark"), I(1)}, Result::Int(0)},
        {749, {I(6), I(1)}, Result::Int(0)},
        {750, {I(6), I(0), I(1)}, Result::Text("")},
        {736, {I(6), I(1)}, Result::Bool(true)},
        {738, {I(6), I(1)}, Result::Int(0)},
        {742, {I(6), I(1)}, Result::Int(-1)},
        {740, {I(6), I(1)}, Result::Bool(false)},
        {741, {I(6), I(3), I(1)}, Result::Bool(false)},
        {765, {I(6), S("L"), I(1)}, Result::Bool(false)},
        {763, {I(6), I(1)}, Result::Int(0)},
        {762, {I(0), I(1)}, Result::Float(1.0f)},
        {762, {I(6), I(1)}, Result::Float(1.0f)},
        {730, {I(0), S("a"), I(1)}, Result::Bool(false)},
        {733, {I(0), I(1)}, Result::Text("")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Call(c.function, c.arguments), c.result) << c.function;
    // Loading succeeds even without a timeline, and playback then counts as ended from the start.
    ASSERT_EQ(Call(730, {I(6), S("bare"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(736, {I(6), I(1)}), Result::Bool(true));
}

TEST_F(PlainPartFlat, NamesListsLayersAndReplacements)
{
    ASSERT_EQ(Call(730, {I(5), S("a"), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(749, {I(5), I(1)}), Result::Int(2));
    EXPECT_EQ(Call(750, {I(5), I(0), I(1)}), Result::Text("o"));
    EXPECT_EQ(Call(750, {I(5), I(1), I(1)}), Result::Text("p"));
    // The valid indices are 0 and 1, so -1 and 2 test both sides of the range and answer with
    // blank text.
    EXPECT_EQ(Call(750, {I(5), I(-1), I(1)}), Result::Text(""));
    EXPECT_EQ(Call(750, {I(5), I(2), I(1)}), Result::Text(""));
    EXPECT_EQ(Call(755, {I(5), I(1)}), Result::Int(0));
    EXPECT_EQ(Call(765, {I(5), S("L"), I(1)}), Result::Bool(true));
    Call(764, {I(5), S("L"), B(false), I(1)});
    EXPECT_EQ(Call(765, {I(5), S("L"), I(1)}), Result::Bool(false));
    Call(764, {I(5), S("L"), B(true), I(1)});

    // A replacement CG shows from the next frame; removing it brings the
    // Flat's own back.
    auto shownWidth = [&] {
        // Measures what is drawn instead of what the getters claim. With no surface the width is
        // 0, which matches neither the Flat's own 8 nor the replacement's 100.
        std::vector<partsengine::CSpriteSurface*> surfaces;
        Sprite(5, 1)->CollectSprites(surfaces);
        ISurface* surface = surfaces.empty() ? nullptr : surfaces[0]->GetSurface();
        return surface ? surface->GetWidth() : 0;
    };
    Frames(1);
    EXPECT_EQ(shownWidth(), 8);
    Call(751, {I(5), S("p"), S("bg"), I(1)});
    EXPECT_EQ(Call(752, {I(5), S("p"), I(1)}), Result::Text("bg"));
    Frames(1);
    EXPECT_EQ(shownWidth(), 100);
    Call(753, {I(5), S("p"), I(1)});
    Frames(1);
    EXPECT_EQ(shownWidth(), 8);
    // A sound replacement is stored by name even though this Flat has no sound called s. The
    // part's view must give the same answer as the script getter.
    Call(757, {I(5), S("s"), S("00001"), I(1)});
    EXPECT_EQ(Call(758, {I(5), S("s"), I(1)}), Result::Text("00001"));
    EXPECT_EQ(Engine().GetMainScene().GetStack().GetPartsView(5)->GetFlatSoundProxy("s", 1), "00001");
    Call(760, {I(5), I(1)});
    EXPECT_EQ(Call(758, {I(5), S("s"), I(1)}), Result::Text(""));
    Call(743, {I(5), I(12), I(1)});
    EXPECT_EQ(Call(744, {I(5), I(1)}), Result::Int(12));
    // The call answers true, but the negative width keeps the area from being stored, so all four
    // values read back as 0.
    EXPECT_EQ(Call(747, {I(5), I(1), I(2), I(-3), I(4), I(1)}), Result::Bool(true));
    EXPECT_EQ(IntsThrough(748, {I(5)}, 4, {I(1)}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_NE(Call(768, {I(5), I(1)}).text.find("FPS"), std::string::npos);
}

TEST_F(PlainPartFlat, ExistsFlatMakesNoPartAndStaysInsideTheDebugFolders)
{
    m_frame->Folder().MakeHostFolder("DebugData/01_First/Flat");
    // A single letter is no valid Flat. The file lets the test tell existing from loading.
    m_frame->Folder().WriteHostFile("DebugData/01_First/Flat/loose.flat", "x");
    struct SCase {
        const char* name;
        bool exists;
    };
    // The three steps up from DebugData/01_First/Flat end in the folder where outside.flat lies,
    // and the drive prefix is another way out. Of all these names only a both exists and loads.
    for (const SCase& c : {SCase{"a", true}, SCase{"loose", true}, SCase{"loose.flat", true},
                           SCase{"..\\..\\..\\outside", false}, SCase{"C:outside", false}, SCase{"missing", false}}) {
        EXPECT_EQ(Call(769, {S(c.name)}), Result::Bool(c.exists)) << c.name;
        // The loose file is damaged: it exists and does not load.
        EXPECT_EQ(Call(730, {I(7), S(c.name), I(1)}) == Result::Bool(true),
                  c.exists && std::string(c.name).rfind("loose", 0) != 0)
            << c.name;
    }
    // The lookup takes a name and no part number, so it must not leave a part behind as a side
    // effect.
    EXPECT_FALSE(Exists(1));
}

} // namespace
