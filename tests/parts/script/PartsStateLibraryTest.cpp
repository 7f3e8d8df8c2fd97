// The parts state through the library entry: 797 to 802 on script arrays.
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/sprites/Sprite.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/TextCodec.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using partsscripttest::Result;
using Bytes = std::vector<std::uint8_t>;

// Drives functions 797 to 802 with script arrays and judges each call by comparing whole state
// images byte for byte before and after. A typical test builds the small scene, saves it into an
// int array, changes the live engine and loads the array back. The dumps show both that a good
// load restores everything and that a refused one changes nothing. The last test leaves the shared
// caller aside and runs a real script machine, because only there can the text of the error box be
// read.
class PartsStateLibrary : public partsscripttest::PartsScriptTest {
protected:
    // Serialises the live engine directly, past the script entry, so the tests have a measure that
    // does not depend on the functions they check. With false it yields the whole state, the same
    // form 797 stores: the first test finds its length in element 0 of the saved array.
    Bytes Dump() { return partsengine::MakePartsStateImage(Engine(), false); }
    tarnvm::CHLLArg Ref(std::int32_t array) { return m_caller.RefArray(array); }
    // Writes the values into the page as they are, with no compression, so it can make arrays that
    // are no valid state. A one-element array, for instance, holds a length and no data behind it.
    std::int32_t IntArrayOf(const std::vector<std::int32_t>& values)
    {
        const std::int32_t array = m_caller.NewArray(tarnvm::typecode::Int);
        auto* page = m_caller.Table().GetArrayPage(array);
        EXPECT_TRUE(page->Alloc(int(values.size())));
        for (std::size_t i = 0; i < values.size(); ++i)
            page->SetInt(int(i), values[i]);
        return array;
    }
    // Packs raw image bytes the way a saved state is packed, so a test can alter a byte of an
    // image and still hand over a well-formed array. DecompressPartsImage is the way back.
    std::int32_t ArrayOfImage(const Bytes& image)
    {
        const std::int32_t array = m_caller.NewArray(tarnvm::typecode::Int);
        EXPECT_TRUE(partsengine::CompressPartsImage(image, m_caller.Table().GetArrayPage(array)));
        return array;
    }
    // Part 10 shows "bg" at (30, 20) in the first layer with part 11 under
    // it, the script holds number 1.
    void BuildScene()
    {
        ASSERT_EQ(Call(633, {I(10), S("bg"), I(1), I(1)}), Result::Bool(true));
        Call(76, {I(10), F(30), F(20)});
        Adopt(10, 11);
        // A fresh engine hands out number 1 first. It stays held, so the saved state has a script
        // number to restore.
        EXPECT_EQ(Engine().GetScriptNumbers().Allocate(), 1);
    }
    void Adopt(int parent, int child)
    {
        ASSERT_TRUE(Engine().GetMainScene().GetComponent(parent)->GetTreeUnit().InsertChild(0, child));
    }
};

TEST_F(PartsStateLibrary, SavedStatesComeBackThroughTheEntry)
{
    BuildScene();
    m_frame->Update(16);
    const Bytes image = Dump();
    const std::int32_t array = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {Ref(array)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntsOf(array).at(0), int(image.size())) << "element 0 is the image's length";

    // Part 10 goes and number 1 is freed, so both halves of the state differ from the saved one.
    // The inequality check below matters: without it the comparison after the load could pass with
    // nothing restored.
    Call(0, {I(10)});
    Engine().ReleasePartsId(1);
    ASSERT_NE(Dump(), image);
    ASSERT_EQ(Call(799, {Ref(array)}), Result::Bool(true));
    EXPECT_EQ(Dump(), image);
    // Had the load not marked number 1 as held, the allocation would answer 1 again. The call
    // itself takes number 2, which is why later comparisons use a new dump rather than the first
    // image.
    EXPECT_EQ(Engine().GetScriptNumbers().Allocate(), 2) << "number 1 is held again";
    EXPECT_EQ(Engine().GetMainScene().GetComponent(11)->GetParent()->GetNumber(), 10);

    // The filtered state leaves out 3-D layer parts and the parts below one
    // whose savable flag (70) is off; 800 puts it into the system scene.
    Engine().GetMainScene().GetStack().GetPartsView(20)->EnsureSprite(partsengine::kSprite3DLayer, 1);
    // Turning the flag off on part 10 drops part 11 with it, and the 3-D layer sprite drops part
    // 20. None of the three may therefore turn up in the system scene after 800.
    Call(70, {I(10), B(false)});
    const std::int32_t filtered = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(798, {Ref(filtered)}), Result::Bool(true));
    // Taken after all the changes above, so it is the reference both for the refused 799 and for
    // 800, which must leave the main scene alone.
    const Bytes main = Dump();
    EXPECT_EQ(Call(799, {Ref(filtered)}), Result::Bool(false)) << "no script numbers in a filtered state";
    EXPECT_EQ(Dump(), main);
    ASSERT_EQ(Call(800, {Ref(filtered)}), Result::Bool(true));
    EXPECT_EQ(Dump(), main);
    EXPECT_EQ(Engine().FindSystemScenePart(10), nullptr);
    EXPECT_EQ(Engine().FindSystemScenePart(11), nullptr);
    EXPECT_EQ(Engine().FindSystemScenePart(20), nullptr);
}

TEST_F(PartsStateLibrary, ArraysThatHoldNoStateChangeNothing)
{
    BuildScene();
    const std::int32_t saved = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {Ref(saved)}), Result::Bool(true));
    Bytes image;
    // The array holds compressed data, so the version can be changed only in the unpacked image,
    // which is then packed again by ArrayOfImage.
    ASSERT_TRUE(partsengine::DecompressPartsImage(m_caller.Table().GetArrayPage(saved), image));
    Bytes eleven = image;
    // The version number begins at byte 0. The rest of the image stays valid, so the refusal can
    // come only from the version.
    eleven[0] = 11;
    const std::int32_t floats = m_caller.NewArray(tarnvm::typecode::Float);
    const std::int32_t filtered = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(798, {Ref(filtered)}), Result::Bool(true));
    // Part 10 is removed after both saves. The live scene now differs from every saved array, and
    // a load that wrongly went through would show in the dump.
    Call(0, {I(10)});
    const Bytes before = Dump();

    // The told field says whether the user gets the version message. Only the intact but old image
    // earns it; arrays that are no whole state are refused silently.
    const struct {
        const char* what;
        std::int32_t array;
        bool told;
    } cases[] = {
        {"one element", IntArrayOf({int(image.size())}), false},
        {"floats", floats, false},
        {"a filtered state", filtered, false},
        {"version 11", ArrayOfImage(eleven), true},
    };
    for (const auto& c : cases) {
        // A refused load must leave the script's array as it was too, so its contents are kept for
        // comparison after the call.
        const std::vector<std::int32_t> ints = m_caller.IntsOf(c.array);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Call(799, {Ref(c.array)}), Result::Bool(false)) << c.what;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Dump(), before) << c.what;
        EXPECT_EQ(m_caller.IntsOf(c.array), ints) << c.what;
        // "バージョン１２未満のパーツデータはロードすることが出来ません"
        EXPECT_EQ(told.find(platform::Cp932ToUtf8("\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\x50\x82\x51\x96\xa2"
                                                  "\x96\x9e\x82\xcc\x83\x70\x81\x5b\x83\x63\x83\x66\x81\x5b\x83\x5e"
                                                  "\x82\xcd\x83\x8d\x81\x5b\x83\x68\x82\xb7\x82\xe9\x82\xb1\x82\xc6"
                                                  "\x82\xaa\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1")) !=
                      std::string::npos,
                  c.told)
            << c.what;
    }
    // Every state function answers false on a float array and leaves it be.
    for (const unsigned function : {797u, 798u, 800u}) {
        EXPECT_EQ(Call(function, {Ref(floats)}), Result::Bool(false)) << function;
        EXPECT_TRUE(m_caller.IntsOf(floats).empty()) << function;
    }
    // These two take a part number before the array. Part 10 exists, so the float array is the
    // only reason left for them to fail.
    for (const unsigned function : {801u, 802u})
        EXPECT_EQ(Call(function, {I(10), Ref(floats)}), Result::Bool(false)) << function;
    EXPECT_EQ(Dump(), before);
}

TEST_F(PartsStateLibrary, PartNumberZeroAnswersFalseWithNoMessage)
{
    BuildScene();
    const std::int32_t one = m_caller.NewArray(tarnvm::typecode::Int);
    // A valid one-part state is needed here: when 802 fails on numbers 0 and -3 below, the cause
    // is the number and not the array.
    ASSERT_EQ(Call(801, {I(10), Ref(one)}), Result::Bool(true));
    const std::int32_t whole = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {Ref(whole)}), Result::Bool(true));
    const Bytes before = Dump();
    const std::int32_t untouched = m_caller.NewArray(tarnvm::typecode::Int);
    // One capture spans all the refused calls, so a message from any of them would be found at the
    // end.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(801, {I(0), Ref(untouched)}), Result::Bool(false));
    EXPECT_TRUE(m_caller.IntsOf(untouched).empty());
    EXPECT_EQ(Call(802, {I(0), Ref(one)}), Result::Bool(false));
    EXPECT_EQ(Call(802, {I(-3), Ref(one)}), Result::Bool(false));
    // The whole-state functions take no part number: an array of one element
    // is no state, and that is no message either.
    const std::int32_t short1 = IntArrayOf({4});
    for (const unsigned function : {799u, 800u})
        EXPECT_EQ(Call(function, {Ref(short1)}), Result::Bool(false)) << function;
    const std::string told = testing::internal::GetCapturedStderr();
    // "無効なパーツ番号"
    EXPECT_EQ(told.find(platform::Cp932ToUtf8("\x96\xB3\x8C\xF8\x82\xC8\x83p\x81[\x83" "c\x94\xD4\x8D\x86")), std::string::npos)
        << told;
    EXPECT_EQ(Dump(), before);
}

TEST_F(PartsStateLibrary, OnePartLoadsIntoAnotherThatKeepsItsPlaceInTheTree)
{
    BuildScene();
    // Part 31 gets a parent of its own, which gives the load a place in the tree that it could
    // wrongly overwrite.
    Adopt(30, 31);
    const std::int32_t array = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(801, {I(10), Ref(array)}), Result::Bool(true));
    ASSERT_EQ(Call(802, {I(31), Ref(array)}), Result::Bool(true));
    partsengine::CGUIComponent* loaded = Engine().GetMainScene().GetComponent(31);
    EXPECT_EQ(loaded->GetKind(1), partsengine::kSpriteCG);
    // The horizontal position 30 that BuildScene gave part 10 has arrived in part 31. Picture and
    // position come from the record, parent and children do not.
    EXPECT_EQ(Call(78, {I(31)}), Result::Float(30));
    // Part 10's record names part 11 as its child: part 31 keeps its own
    // place, under 30 and without children, and no walk loops.
    EXPECT_EQ(loaded->GetParent()->GetNumber(), 30);
    EXPECT_TRUE(loaded->GetModel().GetChildNumbers().empty());
    // The harder case: the record lists part 11 as a child, and now part 11 itself takes the
    // record. Accepting that list would make it its own child, and the walk to the layer root
    // below would never end.
    ASSERT_EQ(Call(802, {I(11), Ref(array)}), Result::Bool(true));
    EXPECT_EQ(Engine().GetMainScene().GetComponent(11)->GetParent()->GetNumber(), 10);
    EXPECT_NE(Engine().GetMainScene().GetComponent(11)->FindLayerRoot(), nullptr);
}

TEST_F(PartsStateLibrary, AnImageTooOldIsRefusedInTheRunningMachinesErrorBox)
{
    // The script builds the array of a version-11 image element by element
    // and loads it.
    const std::int32_t eleven = ArrayOfImage({11, 0, 0, 0});
    // Each value becomes one AppendValue call on global 0, so the script ends up with the same
    // elements as the packed array. Global 0 is the array and global 1 the flag, in the order the
    // globals table declares them.
    std::string code = "main:\n";
    for (const std::int32_t value : m_caller.IntsOf(eleven))
        code += " PUSHGLOBALPAGE PUSH 0 REF PUSH " + std::to_string(value) + " CALLHLL \"Array\" \"AppendValue\" int\n";
    code += R"( PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF CALLHLL "PartsEngine" "LoadPartsState" void ASSIGN POP
 CALLHLL "system" "Peek" void
)";
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "Array", "PartsEngine")";
    program.tables = "globals { array<int> state, bool loaded }";
    ASSERT_TRUE(partsengine::RegisterHLLLibrary());
    // The frame writes notices to the log; the machine's box is wanted here.
    usernotice::SetNoBoxes(false);
    {
        // The machine lives in its own scope, so it is gone before the notice setting is put back
        // and its library entry is replaced below.
        testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
        ASSERT_TRUE(machine.Initialize());
        machine.VM().RunUntilMessagePump();
        // "バージョン１２未満のパーツデータはロードすることが出来ません"
        const std::vector<std::string> expected{"\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x82\x50\x82\x51\x96\xa2"
                                                "\x96\x9e\x82\xcc\x83\x70\x81\x5b\x83\x63\x83\x66\x81\x5b\x83\x5e"
                                                "\x82\xcd\x83\x8d\x81\x5b\x83\x68\x82\xb7\x82\xe9\x82\xb1\x82\xc6"
                                                "\x82\xaa\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1"};
        // The report is compared as the raw CP932 bytes and as the only entry. The log checks in
        // the other tests search for a UTF-8 conversion instead.
        EXPECT_EQ(machine.Reports(), expected);
    }
    // The box setting and the library registration are process-wide and outlive this test, so both
    // are undone for the tests that follow.
    usernotice::SetNoBoxes(true);
    hllbinder::RegisterHLLLibrary("PartsEngine", nullptr);
}

} // namespace
