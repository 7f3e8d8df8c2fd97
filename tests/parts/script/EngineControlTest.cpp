#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIScene.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "images/decodecg/DecodeCG.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

constexpr int kFirstOwnNumber = 1000010000;

TEST_F(PartsScriptTest, LayersAreMadeSelectedMovedAndRemoved)
{
    // A fresh engine makes its first layer when asked for the current one.
    // The base layer holds the first two numbers; each layer takes two.
    const Result first = Call(6);
    EXPECT_EQ(first.type, 10);
    EXPECT_GT(first.value, kFirstOwnNumber);
    EXPECT_EQ(Call(10), Result::Int(1));
    const int a = first.value;
    const int b = Call(3, {I(a)}).value;
    const int c = Call(3, {I(b)}).value;
    EXPECT_EQ(Call(1), Result::Int(c + 1)) << "each layer took two numbers, its root the second";
    EXPECT_EQ(Call(6), Result::Int(c)) << "a new layer is the current one";
    EXPECT_EQ(Call(8, {I(c)}), Result::Int(2));
    EXPECT_EQ(Call(9, {I(1)}), Result::Int(b));
    EXPECT_EQ(Call(9, {I(-1)}), Result::Int(c)) << "negative: the current layer";
    EXPECT_EQ(Call(9, {I(50)}), Result::Int(c)) << "past the top: the top";
    EXPECT_EQ(Call(8, {I(12345)}), Result::Int(-1));

    Call(5, {I(a)});
    EXPECT_EQ(Call(6), Result::Int(a));
    Call(5, {I(12345)});
    EXPECT_EQ(Call(6), Result::Int(c)) << "an unknown number clears the selection";

    // From index 0 to position 2 in three: index 1; to 5: the top.
    Call(7, {I(a), I(2)});
    EXPECT_EQ(Call(8, {I(a)}), Result::Int(1));
    Call(7, {I(b), I(5)});
    EXPECT_EQ(Call(8, {I(b)}), Result::Int(2));

    // The removed layer's user values fill the array.
    const std::int32_t values = m_caller.NewArray(tarnvm::typecode::Int);
    Call(5, {I(b)});
    const int child = 700;
    Call(65, {I(child), I(41)}); // made under the current layer's root
    Call(4, {m_caller.RefArray(values), I(b)});
    EXPECT_EQ(Call(10), Result::Int(2));
    EXPECT_EQ(m_caller.IntsOf(values), std::vector<std::int32_t>{41});
    EXPECT_EQ(Call(11), Result::Int(Engine().GetMainScene().GetStack().GetBaseController()->GetRootNumber()));
}

TEST_F(PartsScriptTest, ASingleLayerStaysAndTheArrayWithIt)
{
    Call(6);
    const std::int32_t values = m_caller.NewArray(tarnvm::typecode::Int);
    Call(4, {m_caller.RefArray(values), I(0)});
    EXPECT_EQ(Call(10), Result::Int(1));
    EXPECT_TRUE(m_caller.IntsOf(values).empty());
    // An array of strings is left alone whatever is removed.
    const int second = Call(3, {I(0)}).value;
    Call(65, {I(300), I(8)});
    const std::int32_t texts = m_caller.NewStringArray({"keep"});
    Call(4, {m_caller.RefArray(texts), I(second)});
    EXPECT_EQ(Call(10), Result::Int(1));
    EXPECT_EQ(m_caller.TextsOf(texts), std::vector<std::string>{"keep"});
}

// Numbers are handed out lowest first and count as used at once; a layer
// that cannot have both of its numbers keeps neither.
TEST_F(PartsScriptTest, FreeNumbersAndTheAllocatorRunningOut)
{
    const Result one = Call(1);
    EXPECT_EQ(one.type, 10);
    EXPECT_EQ(Call(1), Result::Int(one.value + 1));
    common::CIDManager& numbers = Engine().GetMainScene().GetStack().GetList().GetNumberAllocator();
    for (int i = 0; i < 999999; ++i)
        numbers.Reserve(kFirstOwnNumber + i);
    EXPECT_EQ(Call(3, {I(0)}), Result::Int(-1));
    EXPECT_EQ(Call(1), Result::Int(kFirstOwnNumber + 999999)) << "the one number left was given back";
    EXPECT_EQ(Call(1), Result::Int(-1));
    EXPECT_EQ(Call(3, {I(0)}), Result::Int(-1));
}

TEST_F(PartsScriptTest, PartsAreDeletedUnlessTheyBelongToTheSystem)
{
    Call(65, {I(7), I(1)});
    EXPECT_EQ(Call(2, {I(7)}), Result::Bool(true));
    Call(0, {I(7)});
    EXPECT_EQ(Call(2, {I(7)}), Result::Bool(false));
    EXPECT_EQ(Call(2, {I(0)}), Result::Bool(false));
    Call(0, {I(0)});
    Call(0, {I(8)});
    EXPECT_FALSE(Exists(8)) << "deleting a free number makes nothing";

    const int layer = Call(6).value;
    testing::internal::CaptureStderr();
    Call(0, {I(layer)});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Call(2, {I(layer)}), Result::Bool(true));
    EXPECT_NE(log.find(std::to_string(layer)), std::string::npos) << log;
}

TEST_F(PartsScriptTest, InputSuspensionNestsAndNeverGoesBelowZero)
{
    const partsengine::CGUIControllerStack& stack = Engine().GetMainScene().GetStack();
    Call(15);
    EXPECT_EQ(stack.GetInputEnableDepth(), 0);
    Call(14);
    Call(14);
    EXPECT_EQ(stack.GetInputEnableDepth(), 2);
    Call(15);
    Call(15);
    Call(15);
    EXPECT_EQ(stack.GetInputEnableDepth(), 0);
}

TEST_F(PartsScriptTest, TheLayerClickSoundIsKeptAsGiven)
{
    EXPECT_EQ(Call(19), Result::Text(""));
    Call(18, {S("se\\click")});
    EXPECT_EQ(Call(19), Result::Text("se\\click"));
}

// The screen shrunk to the width keeps its proportions, and lands in the
// start folder as a QNT file.
TEST_F(PartsScriptTest, AThumbnailIsAQNTFileOfTheScreenInTheStartFolder)
{
    const struct {
        const char* name;
        int width;
        int expectedWidth, expectedHeight;
    } cases[] = {{"thumb.qnt", 64, 64, 48}, {"tiny.qnt", 0, 1, 1}, {"wide.qnt", 1281, 1281, 960}};
    IDecodeCG2* decoder = GetDecodeCG();
    for (const auto& c : cases) {
        EXPECT_EQ(Call(17, {S(c.name), I(c.width)}), Result::Bool(true)) << c.name;
        const std::string bytes = m_frame->Folder().ReadHostFile(c.name);
        ICGSurface* picture = decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
        if (!picture) {
            ADD_FAILURE() << c.name << " does not decode";
            continue;
        }
        EXPECT_EQ(picture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(picture->GetHeight(), c.expectedHeight);
        picture->Release();
    }
    decoder->Release();
    // A folder that does not exist takes no file.
    EXPECT_EQ(Call(17, {S("missing\\thumb.qnt"), I(8)}), Result::Bool(false));
}

} // namespace
