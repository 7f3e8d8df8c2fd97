/*
 * Checks the record of messages a player has read: one bit for each numbered message, the furthest
 * position for each named one, and the MSK file that carries both between runs. Most tests drive
 * CMsgSkip directly in the order Start, marks, Save, and then compare the bits, the file bytes or
 * a second object that loads the same file. The message boxes collected by the fixture tell a
 * reported failure from a quiet one. The last test goes through the free library functions
 * instead, which need the component to be created first.
 */
#include "data/msgskip/MsgSkip.h"

#include "foundation/fileimage/FileImageMaker.h"
#include "tests/data/SaveStoreFixture.h"

#include <gtest/gtest.h>

namespace {

using msgskip::CMsgSkip;
using Bytes = std::vector<std::uint8_t>;

class MsgSkip : public testsupport::CSaveStoreTest {
protected:
    // The file a game with that many messages writes with the given marks.
    Bytes FileOf(int messageCount, std::initializer_list<int> read, const char* prefix = "") const
    {
        // The class under test writes the file itself, so a file already there under the same
        // prefix is replaced.
        CMsgSkip writer;
        writer.Start(messageCount, prefix);
        for (const int message : read)
            writer.SetMessageRead(message);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
        // has to return one.
        EXPECT_TRUE(writer.Save());
        return ReadFile(std::string(prefix) + "MsgSkip.msk");
    }
};

TEST_F(MsgSkip, MessagesAreBitsFromTheTopOfEachByte)
{
    CMsgSkip skip;
    EXPECT_FALSE(skip.IsMessageRead(0));
    skip.SetMessageRead(0);
    EXPECT_FALSE(skip.IsMessageRead(0)) << "nothing counts before the start";
    ASSERT_TRUE(skip.Start(20, ""));
    for (const int message : {0, 9, 19, -1, 20})
        skip.SetMessageRead(message);
    // Message n is bit n % 8 from the top of byte n / 8: 0 gives 0x80 in byte 0, 9 gives 0x40 in
    // byte 1, 19 gives 0x10 in byte 2. Message 20 would have a bit to spare in the third byte, yet
    // it is ignored because it lies past the count.
    EXPECT_EQ(skip.GetBits(), (Bytes{0x80, 0x40, 0x10}));
    EXPECT_TRUE(skip.IsMessageRead(9));
    EXPECT_FALSE(skip.IsMessageRead(8));
    EXPECT_FALSE(skip.IsMessageRead(-1));
    EXPECT_FALSE(skip.IsMessageRead(20));
}

TEST_F(MsgSkip, OnlyTheFirstStartCounts)
{
    CMsgSkip skip;
    ASSERT_TRUE(skip.Start(8, ""));
    skip.SetMessageRead(3);
    // The second call reports success but changes nothing: 100 messages would need 13 bytes, and
    // the one byte for 8 messages stays with its mark.
    ASSERT_TRUE(skip.Start(100, "other\\"));
    EXPECT_EQ(skip.GetBits().size(), 1u);
    EXPECT_TRUE(skip.IsMessageRead(3));
}

TEST_F(MsgSkip, NamedMessagesKeepTheFurthestPositionOfTheirId)
{
    CMsgSkip skip;
    skip.MarkNamedMessageRead("scene", 3, 10);
    EXPECT_FALSE(skip.IsNamedMessageRead("scene", 3, 0)) << "nothing counts before the start";
    skip.Start(1, "");
    skip.MarkNamedMessageRead("scene", 3, 10);
    // A lower position does not pull the mark back from 10.
    skip.MarkNamedMessageRead("scene", 3, 4);
    EXPECT_TRUE(skip.IsNamedMessageRead("scene", 3, 10));
    EXPECT_FALSE(skip.IsNamedMessageRead("scene", 3, 11));
    // A name keeps one id at a time, so marking id 4 drops what was known of id 3, even position 1
    // that lay below its old mark.
    skip.MarkNamedMessageRead("scene", 4, 2);
    EXPECT_TRUE(skip.IsNamedMessageRead("scene", 4, 2));
    EXPECT_FALSE(skip.IsNamedMessageRead("scene", 3, 1));
    EXPECT_FALSE(skip.IsNamedMessageRead("other", 4, 0));
}

TEST_F(MsgSkip, TheFileHoldsTheStoredTextBitsAndNamedMessagesInOrder)
{
    fileimage::CFileImageMaker expected;
    expected.WriteString("MSK");
    expected.WriteInt32(0);
    expected.WriteString("");
    expected.WriteInt32(12);
    expected.WriteInt32(2);
    // Message 7 is the last bit of the first byte and message 8 the first bit of the second.
    const std::uint8_t bits[] = {0x01, 0x80};
    expected.WriteBytes(bits, 2);
    expected.WriteInt32(2);
    for (const auto& [name, id, position] : {std::tuple{"a", 1, 5}, std::tuple{"b", 2, 7}}) {
        expected.WriteString(name);
        expected.WriteInt32(id);
        expected.WriteInt32(position);
    }
    CMsgSkip skip;
    skip.Start(12, "pre_");
    skip.SetMessageRead(7);
    skip.SetMessageRead(8);
    // Marked as b, then a, but expected in the file as a, then b: the order follows the names and
    // not the marking.
    skip.MarkNamedMessageRead("b", 2, 7);
    skip.MarkNamedMessageRead("a", 1, 5);
    ASSERT_TRUE(skip.Save());
    EXPECT_EQ(ReadFile("pre_MsgSkip.msk"), expected.GetImage());

    // What is read back is written back, the stored text included.
    Bytes withText = expected.GetImage();
    // The tag with its terminator takes bytes 0 to 3 and the version 4 to 7, so offset 8 is the
    // terminator of the empty text and the new letters go in before it.
    withText.insert(withText.begin() + 8, {'t', 'x', 't'});
    WriteFile("pre_MsgSkip.msk", withText);
    CMsgSkip again;
    again.Start(12, "pre_");
    EXPECT_TRUE(again.IsMessageRead(7));
    EXPECT_TRUE(again.IsMessageRead(8));
    EXPECT_TRUE(again.IsNamedMessageRead("b", 2, 7));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadFile("pre_MsgSkip.msk"), withText);
}

TEST_F(MsgSkip, WithoutMessagesNothingIsReadOrWritten)
{
    // With messages to load, an empty file brings up a message box, so no box here means that the
    // file was not read.
    WriteFile("MsgSkip.msk", {});
    CMsgSkip skip;
    ASSERT_TRUE(skip.Start(0, ""));
    EXPECT_TRUE(Boxes().empty());
    // The file has to go first, or the check below could not tell whether Save wrote one.
    std::remove(temp.HostPath("MsgSkip.msk").c_str());
    EXPECT_TRUE(skip.Save());
    EXPECT_EQ(temp.ReadHostFile("MsgSkip.msk"), "<missing>");

    CMsgSkip negative;
    ASSERT_TRUE(negative.Start(-5, ""));
    EXPECT_TRUE(negative.GetBits().empty());
}

TEST_F(MsgSkip, AFileLoadsWhenItsBitsFitTheGamesWholeBytes)
{
    // Twenty messages fill three bytes. A game with 17 or 24 messages also needs three and one
    // with 100 needs more, so the bits load; 16 and 8 messages need only two bytes and one, and
    // the file is refused.
    const Bytes file = FileOf(20, {0, 16, 19});
    const struct {
        int messages;
        bool loads;
    } cases[] = {{20, true}, {24, true}, {100, true}, {17, true}, {16, false}, {8, false}};
    for (const auto& c : cases) {
        WriteFile("MsgSkip.msk", file);
        CMsgSkip skip;
        skip.Start(c.messages, "");
        EXPECT_EQ(skip.IsMessageRead(0), c.loads) << c.messages;
        EXPECT_EQ(skip.IsMessageRead(16), c.loads) << c.messages;
        // Bit 19 is in the loaded bytes even for 17 messages, but a number past the game's own
        // count is still unread.
        EXPECT_EQ(skip.IsMessageRead(19), c.loads && c.messages > 19) << c.messages;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MsgSkip, UnreadableFilesShowTheFailureAndDamagedOnesFailQuietly)
{
    WriteFile("MsgSkip.msk", {});
    CMsgSkip empty;
    empty.Start(8, "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{LoadFailed("MsgSkip.msk")});

    Bytes file = FileOf(8, {1}, "");
    file.push_back(0);
    // With the added byte the image has 23 bytes, so this is offset 18, the low byte of the named
    // message count, which follows the single byte of bits at 17.
    file[file.size() - 5] = 5; // five named messages, none there
    const auto patched = [&](std::size_t offset, std::uint8_t value) {
        Bytes copy = FileOf(8, {1}, "");
        copy[offset] = value;
        return copy;
    };
    const struct {
        const char* label;
        Bytes image;
        bool bitsLoaded;
    } cases[] = {
        {"other tag", patched(0, 'X'), false},
        {"version 1", patched(4, 1), false},
        {"no bytes of bits", patched(13, 0), false},
        {"more bytes of bits than the file holds", patched(13, 200), false},
        {"named messages cut short", file, true},
    };
    // Clears the box left by the empty file, so that the final check sees only the damaged ones.
    platform::CHeadlessUi::Instance().Reset();
    for (const auto& c : cases) {
        WriteFile("MsgSkip.msk", c.image);
        CMsgSkip skip;
        skip.Start(8, "");
        // The bits come before the named messages in the file, so they survive when only the named
        // part is cut short.
        EXPECT_EQ(skip.IsMessageRead(1), c.bitsLoaded) << c.label;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MsgSkip, TheLibraryOperationsNeedTheComponent)
{
    EXPECT_FALSE(StartMsgSkip(8, ""));
    SetMessageRead(1);
    EXPECT_FALSE(IsMessageRead(1));
    ASSERT_TRUE(CreateMsgSkip());
    // A null prefix works like an empty one.
    EXPECT_TRUE(StartMsgSkip(8, nullptr));
    SetMessageRead(1);
    EXPECT_TRUE(IsMessageRead(1));
    MarkNamedMessageRead("n", 1, 2);
    EXPECT_TRUE(IsNamedMessageRead("n", 1, 2));
    DestroyMsgSkip();
    // Destroying the component does not save the mark made above; only a save call writes the
    // file.
    EXPECT_EQ(temp.ReadHostFile("MsgSkip.msk"), "<missing>");
    EXPECT_FALSE(SaveMsgSkip());
}

} // namespace
