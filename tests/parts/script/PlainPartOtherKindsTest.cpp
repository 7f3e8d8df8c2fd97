/*
 * Tests the parts that are neither text nor meters: rectangle and CG detection, pictures built
 * from command programs, 3D layers and movies. Script calls do the setting and reading, while the
 * tests look at pixels, the fake 3D engine and the movie's player to see what the calls caused.
 * Several tests depend on their order, because a later step checks what an earlier one left
 * behind, such as the picture of a program since emptied. Work on the construction worker is held
 * back and then waited for, so its loading state can be seen without a race.
 */
#include "foundation/graphics/Surface.h"
#include "images/apeg/ApegPlayer.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/MovieSprite.h"
#include "platform/TextCodec.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/parts/sprites/Fake3DEngine.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"
#include "tools/apeg/ApegWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

class PlainPartOtherKinds : public PartsScriptTest {
protected:
    partsengine::CGUIPartsView& View(int number) { return *Engine().GetMainScene().GetStack().GetPartsView(number); }

    // Fill with alpha: the destination and colour 1.
    static SCommand Fill(int width, int height, int red, int green, int blue, int alpha)
    {
        // The size sits at indices 10 and 11 and the colour with its alpha at 12 to 15. The rest
        // is padded with zeros to 32 integers, the length a command must have to be accepted.
        SCommand command;
        command.ints = {6, 1, 0, 0, 0, 0, 0, 0, 0, 0, width, height, red, green, blue, alpha};
        command.ints.resize(32, 0);
        return command;
    }
    int Count(int part) { return Call(775, {I(part), I(1)}).value; }
    std::uint32_t PixelOf(int part, int x, int y)
    {
        // The result is 0 without a picture or beyond its right or lower edge; x and y must not be
        // negative. The four bytes are packed first to last, so 200, 100, 50, 160 reads as
        // 0xC86432A0.
        ISurface* picture = View(part).GetPictureSurface();
        if (!picture || x >= picture->GetWidth() || y >= picture->GetHeight())
            return 0;
        const std::uint8_t* p = picture->GetPixelAddress(x, y);
        return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
};

TEST_F(PlainPartOtherKinds, RectangleCornersReadBackTruncatedAndAreasAreKept)
{
    EXPECT_EQ(Call(721, {I(3), I(30), I(20), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(73, {I(3), I(1)}), Result::Int(23));
    // A size of 30 by 20 becomes four corners as x, y pairs: top left, top right, bottom left,
    // bottom right.
    EXPECT_EQ(IntsThrough(723, {I(3)}, 8, {I(1)}), (std::vector<int>{0, 0, 30, 0, 0, 20, 30, 20}));
    // Corners may come in another order and with negative values; they are not sorted or
    // normalised.
    Call(722, {I(3), I(10), I(-10), I(-10), I(10), I(10), I(10), I(-10), I(-10), I(1)});
    EXPECT_EQ(IntsThrough(723, {I(3)}, 8, {I(1)}), (std::vector<int>{10, -10, -10, 10, 10, 10, -10, -10}));
    EXPECT_EQ(Call(724, {I(3), I(-1), I(2), I(-3), I(4), I(1)}), Result::Bool(true));
    EXPECT_EQ(IntsThrough(725, {I(3)}, 4, {I(1)}), (std::vector<int>{-1, 2, -3, 4}));
    // Part 0 and state -1 leave all eight references at their earlier -9.
    EXPECT_EQ(IntsThrough(723, {I(0)}, 8, {I(1)}), std::vector<int>(8, -9));
    EXPECT_EQ(IntsThrough(723, {I(3)}, 8, {I(-1)}), std::vector<int>(8, -9));
}

TEST_F(PlainPartOtherKinds, AFailedCGDetectionKeepsItsNameButNothingHits)
{
    ASSERT_EQ(Call(726, {I(4), S("bg"), I(1)}), Result::Bool(true));
    // The part moves to 200, 100, so the point 250, 120 tested below lies 50, 20 inside it. The
    // frame update comes before the hit test so that the new place counts.
    Call(76, {I(4), F(200.0f), F(100.0f)});
    m_frame->Update(16);
    EXPECT_EQ(Call(791, {I(4), I(250), I(120), I(1)}), Result::Bool(true));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(726, {I(4), S("nothing"), I(1)}), Result::Bool(false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Call(727, {I(4), I(1)}), Result::Text("bg"));
    m_frame->Update(16);
    // The same point as before now misses, though the getter still answers "bg": the kept name
    // does not mean that there is a shape to hit.
    EXPECT_EQ(Call(791, {I(4), I(250), I(120), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(728, {I(4), I(-5), I(0), I(10), I(10), I(1)}), Result::Bool(true));
    EXPECT_EQ(IntsThrough(729, {I(4)}, 4, {I(1)}), (std::vector<int>{-5, 0, 10, 10}));
}

TEST_F(PlainPartOtherKinds, AProgramFromScriptArraysBuildsAtOnceOrOnTheWorker)
{
    // An empty program builds as true and keeps the picture there is.
    EXPECT_EQ(Call(771, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(772, {I(5), I(1)}), Result::Bool(true));
    // The program is two commands, one to create a 40 by 40 picture and one to fill it; nothing is
    // drawn until a build call runs them in this order.
    AddConstruction(5, CreateCommand(40, 40));
    SCommand fill = Fill(40, 40, 200, 100, 50, 160);
    // Out of range on purpose: the command read back further down must hold 255 and 0 in these two
    // places.
    fill.ints[24] = 300; // the font's colours are clamped
    fill.ints[27] = -4;
    AddConstruction(5, fill);
    ASSERT_EQ(Count(5), 2);
    EXPECT_EQ(Call(771, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(PixelOf(5, 20, 20), 0xC86432A0u);
    EXPECT_EQ(Call(97, {I(5), I(1)}), Result::Int(40));

    // Read back, and an index past the end gives the default command.
    const std::int32_t ints = IntArray({}), floats = FloatArray({7.0f}),
                       strings = m_caller.NewStringArray({});
    Call(777, {I(5), I(1), m_caller.RefArray(ints), m_caller.RefArray(floats), m_caller.RefArray(strings), I(1)});
    std::vector<std::int32_t> read = m_caller.IntsOf(ints);
    ASSERT_EQ(read.size(), 32u) << "grown to a command";
    EXPECT_EQ(std::vector<int>(read.begin(), read.begin() + 16),
              (std::vector<int>{6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 40, 40, 200, 100, 50, 160}));
    EXPECT_EQ(read[24], 255) << "the font's colours are clamped";
    EXPECT_EQ(read[27], 0);
    EXPECT_EQ(m_caller.TextsOf(strings).size(), 2u);
    // The program holds commands 0 and 1, so index 2 is the first one past the end. The call
    // overwrites the fill command read before with the default, which begins -1, 1.
    Call(777, {I(5), I(2), m_caller.RefArray(ints), m_caller.RefArray(floats), m_caller.RefArray(strings), I(1)});
    read = m_caller.IntsOf(ints);
    EXPECT_EQ(read[0], -1);
    EXPECT_EQ(read[1], 1);
    // An array of another kind gets nothing, nor do the others.
    const std::int32_t wrong = FloatArray({});
    Call(777, {I(5), I(0), m_caller.RefArray(wrong), m_caller.RefArray(floats), m_caller.RefArray(strings), I(1)});
    EXPECT_TRUE(m_caller.IntsOf(ints)[0] == -1);
    EXPECT_EQ(m_caller.Table().GetArrayPage(wrong)->GetCount(), 0);

    // Short arrays, or arrays of another kind, add nothing.
    SCommand shortInts = Fill(1, 1, 1, 1, 1, 1);
    // One integer short of the 32 needed; the next command has one string instead of two.
    shortInts.ints.resize(31);
    AddConstruction(5, shortInts);
    SCommand shortStrings = Fill(1, 1, 1, 1, 1, 1);
    shortStrings.strings.resize(1);
    AddConstruction(5, shortStrings);
    // The lengths are right here, but floats stand where the integers belong.
    Call(776, {I(5), m_caller.RefArray(FloatArray(std::vector<float>(32))), m_caller.RefArray(FloatArray({0, 0})),
               m_caller.RefArray(m_caller.NewStringArray({"", ""})), I(1)});
    EXPECT_EQ(Count(5), 2);

    // On the worker: the part counts as loading and the engine as busy
    // until the job ran.
    std::atomic<bool> started{false}, go{false};
    // The worker is kept occupied until go is set, so the build queued next cannot finish before
    // the loading state is checked.
    constructiontest::HoldWorker(Engine().GetConstructionSurfaceMaker(), started, go);
    // True here means that the build was queued, not that it is done.
    EXPECT_EQ(Call(772, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(788, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(789), Result::Bool(true));
    // This has to come before WaitAll, which would otherwise wait for a worker that is itself
    // waiting for go.
    go = true;
    Engine().GetConstructionSurfaceMaker().GetWorker().WaitAll();
    EXPECT_EQ(Call(788, {I(5), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(789), Result::Bool(false));
    EXPECT_EQ(PixelOf(5, 39, 39), 0xC86432A0u);

    // Clearing the program removes its commands but not the picture they built, as the pixel check
    // below shows.
    EXPECT_EQ(Call(770, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Count(5), 0);
    // An emptied program builds as true and keeps the picture built last.
    EXPECT_EQ(Call(771, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(772, {I(5), I(1)}), Result::Bool(true));
    EXPECT_EQ(PixelOf(5, 39, 39), 0xC86432A0u);
    EXPECT_EQ(Call(770, {I(0), I(1)}), Result::Bool(false));
}

TEST_F(PlainPartOtherKinds, ThreeDLayersComeFromTheEngineAndAreReleasedWithIt)
{
    // No 3D engine is registered yet, so creating a layer fails and logs. The expected message is
    // given as CP932 bytes and converted, because the log is in UTF-8.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(778, {I(6), I(1)}), Result::Bool(false));
    // "【３Ｄレイヤパーツ】プラグインの作成に失敗しました。"
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              platform::Cp932ToUtf8("\x81\x79\x82\x52\x82\x63\x83\x8c\x83\x43\x83\x84\x83\x70\x81\x5b\x83\x63\x81"
                                    "\x7a\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x8d\xec\x90\xac\x82\xc9"
                                    "\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n"));
    EXPECT_EQ(Call(779, {I(6), I(1)}), Result::Int(-1));
    EXPECT_EQ(Call(779, {I(0), I(1)}), Result::Int(-1));
    EXPECT_EQ(Call(779, {I(7), I(1)}), Result::Int(-1)) << "a fresh part holds no layer";

    // From here on the manager has an engine to ask, and the same call on the same part succeeds.
    spritetest::CFake3DEngine engine(Engine().GetDrawD3DPluginManager());
    ASSERT_EQ(Call(778, {I(6), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(779, {I(6), I(1)}), Result::Int(0));
    // Layer 0 is bound to part 6, so the engine learns which part it draws for.
    EXPECT_EQ(engine.bound.at(0), 6);
    EXPECT_EQ(Call(780, {I(6), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(779, {I(6), I(1)}), Result::Int(-1));
    EXPECT_EQ(engine.LivePlugins(), 0);

    // Now the engine refuses the binding. The layer must then be released again, or it would stay
    // alive without a part that knows it.
    engine.binds = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(778, {I(6), I(1)}), Result::Bool(false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine.LivePlugins(), 0) << "the refused layer is not left behind";
    EXPECT_EQ(Call(779, {I(6), I(1)}), Result::Int(-1));
    // Releasing answers true even when the part holds no layer.
    EXPECT_EQ(Call(780, {I(6), I(1)}), Result::Bool(true));
}

TEST_F(PlainPartOtherKinds, AMovieKeepsItsPlayerForTheSameFile)
{
    apegtool::SClipSettings settings;
    // One frame a second makes the clip of three frames 3000 milliseconds long, the length
    // expected below.
    settings.framesPerSecond = 1;
    const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(apegtest::EncodePattern(16, 16, 3, settings));
    m_frame->Folder().WriteHostFile("clip.apg", std::string(bytes.begin(), bytes.end()));
    const std::string path = m_frame->Folder().EnginePath("clip.apg");

    EXPECT_EQ(Call(785, {I(8), I(1)}), Result::Bool(true)) << "no player: nothing left to play";
    EXPECT_EQ(Call(785, {I(0), I(1)}), Result::Bool(false));
    EXPECT_EQ(Call(783, {I(8), I(0), I(1)}), Result::Bool(false));
    ASSERT_EQ(Call(781, {I(8), S(path), I(0), I(0), I(10), I(20), I(30), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(786, {I(8), I(1)}), Result::Int(3000));
    auto* movie = static_cast<partsengine::CMovieSprite*>(View(8).GetLLParts().GetSprite(1));
    // The address is kept as a witness: if the second call for this file made a new player, the
    // comparison below would be expected to fail.
    const apeg::CApegPlayer* player = movie->GetPlayer();
    ASSERT_EQ(Call(783, {I(8), I(2000), I(1)}), Result::Bool(true));
    // At least 2000 rather than exactly, since the clock may have moved on after the seek.
    EXPECT_GE(Call(787, {I(8), I(1)}).value, 2000);
    EXPECT_EQ(Call(785, {I(8), I(1)}), Result::Bool(false));
    ASSERT_EQ(Call(781, {I(8), S(path), I(0), I(0), I(1), I(2), I(3), I(1)}), Result::Bool(true));
    EXPECT_EQ(movie->GetPlayer(), player) << "the same player";
    // A time below 2000 shows the restart: had the clock been left alone, it would still stand at
    // the sought position or later.
    EXPECT_LT(Call(787, {I(8), I(1)}).value, 2000) << "its clock went back";
    Call(784, {I(8), I(1000), I(1)});
    // After 784 the time must match exactly, where the check after 783 leaves room for a running
    // clock.
    EXPECT_EQ(Call(787, {I(8), I(1)}), Result::Int(1000));

    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(781, {I(8), S("missing.apg"), I(0), I(0), I(0), I(0), I(0), I(1)}), Result::Bool(false));
    // "【ムービーパーツ】プレイヤーの作成に失敗しました。"
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              platform::Cp932ToUtf8("\x81\x79\x83\x80\x81\x5b\x83\x72\x81\x5b\x83\x70\x81\x5b\x83\x63\x81\x7a\x83"
                                    "\x76\x83\x8c\x83\x43\x83\x84\x81\x5b\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8"
                                    "\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n"));
    // The failed call does not leave the earlier clip in place: length and time both read 0 from
    // here on.
    EXPECT_EQ(Call(786, {I(8), I(1)}), Result::Int(0));
    EXPECT_EQ(Call(782, {I(8), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(787, {I(8), I(1)}), Result::Int(0));
}

} // namespace
