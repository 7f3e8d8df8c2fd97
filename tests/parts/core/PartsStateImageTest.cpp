/*
 * Turns parts into byte images and back, and checks that nothing is lost or half loaded on the
 * way. Saving writes a part's model and sprites as an image and packs it into an int array;
 * loading unpacks that array into a part of any given number. Two parts count as equal when their
 * images are equal, so MakeScenePartImage is the measure for most checks here. The version check
 * and the debugger's dump of pictures are tested on their own.
 */
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/ObjType.h"

#include <cstdint>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using PartsStateImage = partstest::PartsStackTest;

TEST_F(PartsStateImage, OnlyVersionsFromTwelveAreRead)
{
    const std::string refused = Logged([] { EXPECT_FALSE(partsengine::CheckPartsVersion(11)); });
    // "バージョン１２未満のパーツデータはロードすることが出来ません", a line of the log
    EXPECT_EQ(refused, platform::Cp932ToUtf8("\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\x50\x82\x51\x96\xa2\x96"
                                             "\x9e\x82\xcc\x83\x70\x81\x5b\x83\x63\x83\x66\x81\x5b\x83\x5e\x82\xcd"
                                             "\x83\x8d\x81\x5b\x83\x68\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x8f"
                                             "\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1") +
                           "\n");
    // Twelve itself is accepted, and silently: the log must stay empty.
    EXPECT_EQ(Logged([] { EXPECT_TRUE(partsengine::CheckPartsVersion(12)); }), "");
}

TEST_F(PartsStateImage, ThePartDumpHoldsThePicturesOfEachState)
{
    // A plain part whose state 1 is a 3 x 2 CG picture; states 2 and 3 are
    // empty CG sprites.
    auto* cg = static_cast<partsengine::CCGSprite*>(Part(4)->EnsurePartsView()->EnsureSprite(17, 1));
    ASSERT_TRUE(cg->GetSpriteSurface().CreateFilled(3, 2, 10, 20, 30, 40));
    ISurface* picture = cg->GetSpriteSurface().GetSurface();
    // Changes one byte of the last pixel, in the right column of the lower row, so that mixed-up
    // rows or columns show in the dump.
    picture->GetPixelAddress(2, 1)[0] = 99;

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(partsengine::DumpPartForDebugger(List(), 4, maker));
    // Written out by hand, field by field, so a change of the dump's layout fails here. A picture
    // comes as a flag, width, height and then its pixels; an empty state stops after the false
    // flag.
    fileimage::CFileImageMaker expected;
    expected.WriteInt32(40);
    expected.WriteInt32(1);
    expected.WriteBool(true);
    expected.WriteInt32(3);
    expected.WriteInt32(2);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {10, 20, 30, 40});
    // Row 1 of width 3, column 2, four bytes a pixel: byte 20, the one changed above.
    pixels[(1 * 3 + 2) * 4] = 99;
    expected.WriteBytes(pixels.data(), int(pixels.size()));
    for (int state = 2; state <= 3; ++state) {
        expected.WriteInt32(1);
        expected.WriteBool(false);
    }
    EXPECT_EQ(maker.GetImage(), expected.GetImage());

    fileimage::CFileImageMaker missing;
    EXPECT_FALSE(partsengine::DumpPartForDebugger(List(), 5, missing));
    // A missing part still leaves four bytes in the maker, so failure is told by the return value
    // and not by an empty image.
    EXPECT_EQ(missing.GetSize(), 4);
}

class PartsScenePart : public partstest::PartsStackTest {
protected:
    tarnvm::CArrayPage& NewArray()
    {
        return *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    }

    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
};

TEST_F(PartsScenePart, APartComesBackWholeOrNotAtAll)
{
    // Part 3: moved, a rectangle in state 1 and a numeral in state 2.
    CGUIComponent* source = Part(3);
    source->EditModel().x = 12.5f;
    source->EditModel().userValue = 77;
    auto* view = source->EnsurePartsView();
    // The first argument is the kind that GetKind gives back later: 23 for the rectangle, 22 for
    // the numeral. The casts are unchecked and rely on that pairing.
    static_cast<partsengine::CRectangleDetectionSprite*>(view->EnsureSprite(23, 1))->SetRectangle(40, 30);
    auto* numeral = static_cast<partsengine::CNumeralSprite*>(view->EnsureSprite(22, 2));
    numeral->SetDigits(5);
    numeral->SetValue(-42);
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(partsengine::SaveScenePart(List(), 3, &array));
    const std::vector<std::uint8_t> image = partsengine::MakeScenePartImage(*source);

    ASSERT_TRUE(partsengine::LoadScenePart(List(), &array, 8));
    // FindComponent does not make a missing part as GetComponent does, so a result here shows that
    // the load made part 8.
    CGUIComponent* loaded = List().FindComponent(8);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(partsengine::MakeScenePartImage(*loaded), image);
    EXPECT_EQ(loaded->GetModel().userValue, 77);
    EXPECT_EQ(loaded->GetKind(1), 23);
    EXPECT_EQ(loaded->GetKind(2), 22);

    // Every cut of the image, and a sprite count of 5, leave part 8 as it was.
    Part(8)->EditModel().userValue = 5;
    // Part 8 now has the user value 5 where the image has 77, so a load that stops halfway after
    // writing the model would be seen.
    const std::vector<std::uint8_t> before = partsengine::MakeScenePartImage(*Part(8));
    std::vector<std::vector<std::uint8_t>> damaged;
    // The cuts fall at 4, 11, 18, 25 and so on. A step of 7 runs through all remainders of four,
    // so they land inside fields as well as between them.
    for (std::size_t cut = 4; cut < image.size(); cut += 7)
        damaged.emplace_back(image.begin(), image.begin() + std::ptrdiff_t(cut));
    fileimage::CFileImageMaker five;
    five.WriteInt32(40);
    // The real model of part 3, so that the image is good right up to the sprite count.
    source->GetModel().Save(five);
    five.WriteInt32(16);
    five.WriteBool(true);
    five.WriteInt32(5);
    damaged.push_back(five.GetImage());
    for (const auto& bytes : damaged) {
        tarnvm::CArrayPage& bad = NewArray();
        // The damaged bytes go into a sound envelope, so unpacking succeeds and the refusal has to
        // come from reading the image.
        ASSERT_TRUE(partsengine::CompressPartsImage(bytes, &bad));
        EXPECT_FALSE(partsengine::LoadScenePart(List(), &bad, 8)) << bytes.size();
        EXPECT_EQ(partsengine::MakeScenePartImage(*Part(8)), before) << bytes.size();
    }
    // A text whose "${" nothing closes is reported once, though the fresh
    // part and the list's part both read it.
    auto* text = static_cast<partsengine::CTextSprite*>(Part(6)->EnsurePartsView()->EnsureSprite(19, 1));
    text->SetTagProcessing(true);
    text->SetText("a${b");
    tarnvm::CArrayPage& unclosed = NewArray();
    ASSERT_TRUE(partsengine::SaveScenePart(List(), 6, &unclosed));
    const std::string reported = Logged([&] { EXPECT_TRUE(partsengine::LoadScenePart(List(), &unclosed, 9)); });
    // Laying the same text out again reports the fault one time, which gives the expected log
    // without writing its wording here. The check for a non-empty log keeps two silent runs from
    // passing as equal.
    const std::string once = Logged([&] { text->RelayoutText(); });
    ASSERT_NE(once, "");
    EXPECT_EQ(reported, once);

    // Part number 0 answers false with no message, as every function taking
    // a part number does.
    const std::string log = Logged([&] { EXPECT_FALSE(partsengine::LoadScenePart(List(), &array, 0)); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(List().FindComponent(0), nullptr);
}

TEST_F(PartsScenePart, StatesNeverAskedForSaveAndLoadAsEmptyCGSprites)
{
    // Part 3 is as made; part 4 had all four states' sprites asked for.
    auto* asked = Part(4)->EnsurePartsView();
    // Part 3 is left without such calls, so equal images show that saving writes a state nobody
    // asked for just like an empty one.
    for (int state = 0; state < 4; ++state)
        ASSERT_NE(asked->GetLLParts().GetSprite(state), nullptr);
    const std::vector<std::uint8_t> fresh = partsengine::MakeScenePartImage(*Part(3));
    EXPECT_EQ(fresh, partsengine::MakeScenePartImage(*Part(4)));

    // Part 5 shows an area of state 2 and a numeral in state 0: the empty
    // records of part 3 clear both.
    auto* view = Part(5)->EnsurePartsView();
    // An area without a picture is still something to clear, and it sits in a sprite of the same
    // kind as the record loaded over it, so comparing kinds alone would miss it.
    static_cast<partsengine::CCGSprite*>(view->EnsureSprite(17, 2))->SetArea(common::CRect(1, 2, 3, 4));
    view->EnsureSprite(22, 0);
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(partsengine::SaveScenePart(List(), 3, &array));
    ASSERT_TRUE(partsengine::LoadScenePart(List(), &array, 5));
    // Kind 17 is the CG sprite, so the numeral is gone from state 0; the image comparison then
    // covers the area of state 2.
    EXPECT_EQ(Part(5)->GetKind(0), 17);
    EXPECT_EQ(partsengine::MakeScenePartImage(*Part(5)), fresh);
}

} // namespace
