/*
 * Calls the message skip library by function number and checks which messages count as read.
 * Functions 0 and 1 mark and query a message by its number, 2 and 3 by a name and two numbers. The
 * component exists from the fixture's constructor on, but marks by number need StartMsgSkip first,
 * which sets how many messages there are.
 */
#include "data/DataLibraries.h"
#include "data/msgskip/MsgSkip.h"
#include "tests/data/SaveStoreFixture.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;

class MsgSkipLibrary : public testsupport::CSaveStoreTest {
protected:
    MsgSkipLibrary() { CreateMsgSkip(); }
    // Runs before the base class is destroyed, and also after a test that has already destroyed
    // the component.
    ~MsgSkipLibrary() override { DestroyMsgSkip(); }

    Caller skip{msgskip::MsgSkipDispatch};
};

TEST_F(MsgSkipLibrary, MessagesAreMarkedByNumberAndByName)
{
    // Numbers 0 to 19 are valid, so marking -1 or 20 has no effect.
    ASSERT_TRUE(StartMsgSkip(20, ""));
    // For scene 3 the highest mark counts: after 10, marking 4 changes nothing, so 10 is read and
    // 11 is not.
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    } calls[] = {
        {1, {Caller::Int(9)}, Result::Int(0)},
        {0, {Caller::Int(9)}, Result::Void()},
        {1, {Caller::Int(9)}, Result::Int(1)},
        {1, {Caller::Int(8)}, Result::Int(0)},
        {0, {Caller::Int(-1)}, Result::Void()},
        {0, {Caller::Int(20)}, Result::Void()},
        {1, {Caller::Int(-1)}, Result::Int(0)},
        {1, {Caller::Int(20)}, Result::Int(0)},
        {2, {skip.String("scene"), Caller::Int(3), Caller::Int(10)}, Result::Void()},
        {2, {skip.String("scene"), Caller::Int(3), Caller::Int(4)}, Result::Void()},
        {3, {skip.String("scene"), Caller::Int(3), Caller::Int(10)}, Result::Int(1)},
        {3, {skip.String("scene"), Caller::Int(3), Caller::Int(11)}, Result::Int(0)},
        {3, {skip.String("scene"), Caller::Int(4), Caller::Int(1)}, Result::Int(0)},
        {3, {skip.String("other"), Caller::Int(3), Caller::Int(0)}, Result::Int(0)},
        {4, {Caller::Int(9)}, Result::Invalid()},
    };
    for (const auto& call : calls)
        EXPECT_EQ(skip.Call(call.function, call.arguments), call.expected) << "function " << call.function;
    // Twenty messages take three bytes, with the highest bit first. Message 9 is bit 1 of byte 1,
    // so 0x80 >> 1 gives 0x40. Marks by name do not show here.
    EXPECT_EQ(msgskip::GetMsgSkip()->GetBits(), (std::vector<std::uint8_t>{0x00, 0x40, 0x00}));
}

TEST_F(MsgSkipLibrary, BeforeTheStartAndWithoutTheComponentNothingIsRead)
{
    EXPECT_EQ(skip.Call(0, {Caller::Int(0)}), Result::Void());
    EXPECT_EQ(skip.Call(1, {Caller::Int(0)}), Result::Int(0));
    DestroyMsgSkip();
    EXPECT_EQ(skip.Call(2, {skip.String("a"), Caller::Int(1), Caller::Int(1)}), Result::Void());
    EXPECT_EQ(skip.Call(3, {skip.String("a"), Caller::Int(1), Caller::Int(1)}), Result::Int(0));
}

} // namespace
