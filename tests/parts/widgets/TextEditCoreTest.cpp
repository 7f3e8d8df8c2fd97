// The editing shared by both text boxes: characters by the lead-byte rule,
// cutting, deletion and insertion within the limit, the clipboard of each
// box, read-only boxes, and an anchor that outlived a replaced text.
#include "parts/widgets/textbox/GUITextBoxModel.h"
#include "parts/widgets/textedit/SJISText.h"
#include "parts/widgets/textedit/TextEditCore.h"
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace partsengine;

// "日本語" and the characters of it.
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";
const std::string kNi = "\x93\xfa";
const std::string kHon = "\x96\x7b";

TEST(SJISText, CountsCutsAndPopsWholeCharacters)
{
    struct SCount {
        std::string text;
        int count;
    };
    for (const SCount& row : std::vector<SCount>{{"", 0},
                                                 {kNihongo, 3},
                                                 {"a" + kNi, 2},
                                                 {"ab\x82", 3},       // a lone lead byte at the end
                                                 {"\xFB\xFC", 1},     // kept whole above 0xEF
                                                 {"\xF0\x40\xA0", 2}, // half-width kana stands alone
                                                 {"\n\n", 2}})
        EXPECT_EQ(CountSJISChars(row.text), row.count) << row.text;

    struct SCut {
        std::string text;
        int count;
        std::string kept;
    };
    for (const SCut& row : std::vector<SCut>{{kNihongo, 0, ""},
                                             {kNihongo, -5, ""},
                                             {kNihongo, 2, kNi + kHon},
                                             {"a" + kNihongo, 2, "a" + kNi},
                                             {kNihongo, 6, kNihongo},
                                             {kNihongo, INT_MAX, kNihongo},
                                             {"ab\x82", 2, "ab"}}) {
        std::string text = row.text;
        TruncateSJISText(text, row.count);
        EXPECT_EQ(text, row.kept) << row.text << " to " << row.count;
    }

    std::string text = "a" + kNi;
    EXPECT_EQ(PopLastSJISChar(text), kNi);
    EXPECT_EQ(PopFirstSJISChar(text), "a");
    EXPECT_EQ(PopFirstSJISChar(text), "");
    text = "a\x82";
    EXPECT_EQ(PopLastSJISChar(text), "") << "a lone lead byte at the end is left";
    EXPECT_EQ(text, "a\x82");
    text = "\x82";
    EXPECT_EQ(PopFirstSJISChar(text), "");
    EXPECT_EQ(text, "") << "a text of one lone lead byte loses it";
}

// A core over a one-line model with the text split as given.
struct SCoreCase {
    CGUITextBoxModel model;
    CTextEditCore core;
    explicit SCoreCase(bool multiLine, const std::string& before = "", const std::string& after = "")
        : core(model, multiLine)
    {
        model.SetText(before + after);
        core.PutTextBehindCaret(before + after);
        for (std::size_t i = 0; i < CountSJISChars(before) + 0u; ++i)
            core.MoveRight();
    }
};

TEST(TextEditCore, DeletionInsertionAndTheLimit)
{
    {
        SCoreCase c(false, "ab" + kNi, "c");
        c.core.MoveLeft();
        EXPECT_EQ(c.core.GetBeforeCaret(), "ab") << "Left steps over a two-byte character";
        c.core.MoveRight();
        c.core.Backspace();
        EXPECT_EQ(c.model.GetText(), "abc");
        EXPECT_EQ(c.core.GetCaretIndex(), 2);
        c.core.Delete();
        EXPECT_EQ(c.model.GetText(), "ab");
    }
    {
        // Backspace at the start deletes nothing but drops the anchor.
        SCoreCase c(false, "", "abc");
        c.core.AnchorAtCaret();
        c.core.Backspace();
        EXPECT_EQ(c.model.GetText(), "abc");
        EXPECT_EQ(c.core.GetAnchor(), -1);
    }
    {
        // A full box takes nothing; a selection is still removed, so the
        // insertion fits the room it made.
        SCoreCase c(false, "ab", "c");
        c.model.SetMaxChars(3);
        c.core.InsertText(kNi);
        EXPECT_EQ(c.model.GetText(), "abc");
        c.core.SelectAll();
        c.core.MoveLeft();
        c.core.InsertText(kNihongo + "xyz");
        EXPECT_EQ(c.model.GetText(), kNi + kHon + "c") << "the selection ab replaced, cut to the room";
        c.model.SetMaxChars(2);
        EXPECT_EQ(c.model.GetText(), kNi + kHon) << "a lower limit cuts whole characters";
    }
}

TEST(TextEditCore, TheClipboardOfEachBoxAndReadOnlyBoxes)
{
    struct SPaste {
        bool multiLine;
        std::string clipboard;
        std::string inserted;
    };
    for (const SPaste& row : std::vector<SPaste>{
             {false, "a\tb\nc\rd\x7f" + kNi + "\x01", "a b cd" + kNi},
             {true, "a\tb\r\nc\rd" + kNi, "a b\ncd" + kNi},
         }) {
        platform::SetClipboardText(row.clipboard);
        SCoreCase c(row.multiLine, "[", "]");
        c.core.Paste();
        EXPECT_EQ(c.model.GetText(), "[" + row.inserted + "]") << row.multiLine;
    }

    // Copied back from the multi-line box: CR LF again, and never doubled.
    SCoreCase multi(true, "", "a\nb\r\nc");
    multi.core.SelectAll();
    multi.core.Copy();
    EXPECT_EQ(platform::GetClipboardText(), "a\r\nb\r\nc");
    SCoreCase single(false, "", "a\nb");
    single.core.SelectAll();
    single.core.Copy();
    EXPECT_EQ(platform::GetClipboardText(), "a\nb") << "the one-line box copies as it is";

    // An empty clipboard only removes the selection.
    platform::SetClipboardText("");
    SCoreCase empty(false, "", "abc");
    empty.core.SelectAll();
    empty.core.Paste();
    EXPECT_EQ(empty.model.GetText(), "");

    // Read only: select all and copy work, cut and paste do nothing.
    platform::SetClipboardText("zz");
    SCoreCase locked(false, "", "abc");
    locked.model.SetReadOnly(true);
    locked.core.SelectAll();
    locked.core.Copy();
    EXPECT_EQ(platform::GetClipboardText(), "abc");
    platform::SetClipboardText("zz");
    locked.core.Cut();
    locked.core.Paste();
    locked.core.Backspace();
    locked.core.Delete();
    EXPECT_EQ(locked.model.GetText(), "abc");
    EXPECT_EQ(platform::GetClipboardText(), "zz");
}

// A damaged or cut text ends in a lone lead byte: it is one character, and
// Backspace takes it, one byte, and then the character
// before it.
TEST(TextEditCore, BackspaceRemovesALoneLeadByteAtTheEnd)
{
    SCoreCase c(false);
    c.core.InsertText("ab\x82");
    ASSERT_EQ(c.model.GetText(), "ab\x82");
    ASSERT_EQ(c.core.GetCaretIndex(), 3);
    c.core.Backspace();
    EXPECT_EQ(c.model.GetText(), "ab") << "one byte shorter";
    EXPECT_EQ(c.core.GetCaretIndex(), 2);
    c.core.Backspace();
    EXPECT_EQ(c.model.GetText(), "a");

    SCoreCase lone(false);
    lone.core.InsertText(kNi + "\x82");
    lone.core.Backspace();
    EXPECT_EQ(lone.model.GetText(), kNi) << "the whole character before it stays";
    lone.core.Backspace();
    EXPECT_EQ(lone.model.GetText(), "");
}

TEST(TextEditCore, AnAnchorOutlivingAReplacedTextStaysInsideIt)
{
    // Shift held at the end of "abcdef" (anchor 6), then the script sets
    // "ab": the caret goes to the start and the anchor to the new end.
    SCoreCase c(false, "abcdef", "");
    c.core.AnchorAtCaret();
    c.model.SetText("ab");
    c.core.FollowModelText();
    EXPECT_EQ(c.core.GetCaretIndex(), 0);
    EXPECT_EQ(c.core.GetAnchor(), 2);
    EXPECT_EQ(c.core.GetRange(c.core.GetAnchor(), 0), "ab");
    // Ranges reaching past the end are no ranges.
    EXPECT_EQ(c.core.GetRange(1, 9), "");
    c.core.DeleteRange(1, 9);
    EXPECT_EQ(c.model.GetText(), "ab");
    c.core.AnchorAtCaret();
    c.core.Backspace();
    EXPECT_EQ(c.model.GetText(), "ab") << "an anchor at the caret selects nothing";
}

} // namespace
