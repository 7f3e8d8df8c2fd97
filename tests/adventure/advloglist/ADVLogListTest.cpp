/*
 * Tests the message log through the function numbers scripts use and through its save image.
 * Append, new line, commit and pair calls build up one open entry, and the queries read entries
 * back as lines and key-value pairs. The fixture creates a new global log for each test and
 * destroys it afterwards. Image tests compare bytes, so they depend on the exact layout: tag,
 * version, entry count, the entries with their lines and pairs, the enabled byte, the name and
 * padding to a multiple of four.
 */
#include "adventure/advloglist/ADVLogList.h"
#include "tests/support/LibraryCaller.h"
#include "vm/tarnvm/ArrayPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using advloglist::CADVLogList;
using testsupport::CLibraryCaller;
using SResult = CLibraryCaller::SResult;

// The log made as the components make it, its library called as the
// machine calls it.
class ADVLogList : public testing::Test {
protected:
    ADVLogList() { CreateADVLogList(); }
    ~ADVLogList() override { DestroyADVLogList(); }

    SResult Append(const std::string& text, const std::string& name)
    {
        return caller.Call(1, {caller.String(text), caller.String(name)});
    }
    // Numbers used below: 0 clears, 1 appends, 2 starts a line, 3 commits, 4 adds a pair, 5 sets
    // and 6 reads the enabled state, 7 counts entries, 8 counts an entry's lines and 9 reads one,
    // 10 counts its pairs, 11 reads a key and 12 a value, 13 saves and 14 loads; 15 is past the
    // last.
    SResult Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return caller.Call(function, std::move(arguments));
    }
    // Every entry's lines and pairs as the queries give them back.
    std::vector<std::string> Read()
    {
        std::vector<std::string> out;
        const int entries = Call(7).value;
        for (int e = 0; e < entries; ++e) {
            // Lines are joined with a slash and pairs follow in brackets: lines one and two with
            // the pair k=v read as "one/two [k=v]".
            std::string entry;
            const int lines = Call(8, {CLibraryCaller::Int(e)}).value;
            for (int l = 0; l < lines; ++l)
                entry += (l ? "/" : "") + Call(9, {CLibraryCaller::Int(e), CLibraryCaller::Int(l)}).text;
            const int pairs = Call(10, {CLibraryCaller::Int(e)}).value;
            for (int p = 0; p < pairs; ++p)
                entry += " [" + Call(11, {CLibraryCaller::Int(e), CLibraryCaller::Int(p)}).text + "=" +
                         Call(12, {CLibraryCaller::Int(e), CLibraryCaller::Int(p)}).text + "]";
            out.push_back(entry);
        }
        return out;
    }
    std::vector<std::uint8_t> Image() { return advloglist::GetADVLogList()->MakeImage(); }
    // A script int array holding the words.
    std::int32_t IntArray(const std::vector<std::int32_t>& words)
    {
        const std::int32_t page = caller.NewArray(10);
        tarnvm::CArrayPage* array = caller.Table().GetArrayPage(page);
        // A new array is empty, so it needs its size before SetInt. The checks are EXPECT because
        // ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(array->Alloc(static_cast<int>(words.size())));
        for (std::size_t i = 0; i < words.size(); ++i)
            EXPECT_TRUE(array->SetInt(static_cast<int>(i), words[i]));
        return page;
    }

    CLibraryCaller caller{advloglist::ADVLogListDispatch};
};

TEST_F(ADVLogList, TextGoesIntoEntries)
{
    struct SCase {
        const char* what;
        std::vector<std::string> calls; // "text|name", "\n" a new line, "." a commit, "+a=b" a pair
        std::vector<std::string> entries;
    };
    // Clearing keeps the name, so a case starts with the name the one before it left; its first
    // text closes nothing, because the open entry has no text yet. In the last case +l=w comes
    // after the commit, when the open entry is without text, and function 7 doesn't count such an
    // entry.
    const SCase cases[] = {
        {"one name shares a line", {"a|x", "b|x"}, {"ab"}},
        {"a new line between", {"a|x", "\n", "b|x"}, {"a/b"}},
        {"a new name closes the entry", {"a|x", "b|y"}, {"a", "b"}},
        {"only empty lines stay open", {"\n", "a|z"}, {"/a"}},
        {"a commit of nothing adds nothing", {".", "\n", ".", "a|", "."}, {"/a"}},
        {"pairs belong to the open entry", {"a|", "+k=v", ".", "+l=w"}, {"a [k=v]"}},
    };
    for (const SCase& c : cases) {
        Call(0);
        for (const std::string& call : c.calls) {
            // "+k=v" splits at the equals sign, found at 2: the key is one character from 1 and
            // the value starts at 3. "a|" gives the text a and an empty name.
            if (call == "\n")
                Call(2);
            else if (call == ".")
                Call(3);
            else if (call[0] == '+')
                Call(4, {caller.String(call.substr(1, call.find('=') - 1)), caller.String(call.substr(call.find('=') + 1))});
            else
                Append(call.substr(0, call.find('|')), call.substr(call.find('|') + 1));
        }
        EXPECT_EQ(Read(), c.entries) << c.what;
    }
}

TEST_F(ADVLogList, TheOldestEntriesGoBeyondTheLimit)
{
    // Well past the limit, so that the dropped entries' lines and pairs are
    // cut off the stores more than once while later entries keep theirs.
    const int commits = 2600;
    // The name stays x throughout, so it's the commit that ends an entry. Even numbers carry a
    // pair, so entries with and without pairs are dropped in turn.
    for (int i = 0; i < commits; ++i) {
        const std::string n = std::to_string(i);
        Append("t" + n, "x");
        Call(2);
        Append("u" + n, "x");
        if (i % 2 == 0)
            Call(4, {caller.String("k" + n), caller.String("v" + n)});
        Call(3);
    }
    // The last commit left an empty open entry, which isn't counted, so 999 remain of the 2600:
    // numbers 1601 to 2599.
    EXPECT_EQ(Call(7), SResult::Int(999));
    std::vector<std::string> expected;
    for (int i = commits - 999; i < commits; ++i) {
        const std::string n = std::to_string(i);
        expected.push_back("t" + n + "/u" + n + (i % 2 == 0 ? " [k" + n + "=v" + n + "]" : ""));
    }
    EXPECT_EQ(Read(), expected);
    const std::vector<std::uint8_t> image = Image();
    advloglist::CADVLogList copy;
    ASSERT_TRUE(copy.LoadImage(image.data(), image.size()));
    EXPECT_EQ(copy.MakeImage(), image);
}

TEST_F(ADVLogList, DisabledItTakesNothing)
{
    Append("kept", "x");
    const std::vector<std::uint8_t> before = Image();
    Call(5, {CLibraryCaller::Bool(false)});
    EXPECT_EQ(Call(6), SResult::Bool(false));
    Append("lost", "y");
    Call(2);
    Call(3);
    Call(4, {caller.String("k"), caller.String("v")});
    std::vector<std::uint8_t> after = Image();
    // Only the enabled byte differs.
    ASSERT_EQ(after.size(), before.size());
    // The first 20 bytes are the tag, version, entry count, line count and the text "kept", 4
    // bytes each. The text's NUL and the pair count follow, which puts the enabled byte at offset
    // 25.
    EXPECT_EQ(std::memcmp(after.data(), before.data(), 20), 0);
    EXPECT_EQ(Read(), (std::vector<std::string>{"kept"}));

    // Clearing enables it again and keeps the name.
    Call(0);
    EXPECT_EQ(Call(6), SResult::Bool(true));
    const std::vector<std::uint8_t> cleared = Image();
    // The cleared log takes 21 bytes up to and including the pair count, then the enabled byte and
    // "x" with its NUL: 24 in all, so no padding follows and these are the last three bytes.
    EXPECT_EQ(std::string(cleared.end() - 3, cleared.end()), std::string("\x01x\0", 3));
    EXPECT_EQ(Call(15), SResult::Invalid());
}

TEST_F(ADVLogList, QueriesOutsideTheLogAnswerNothing)
{
    Append("a", "x");
    Call(4, {caller.String("k"), caller.String("v")});
    // Entry 0 is the single one, so 1 is the first number past the end. It has one line and one
    // pair, which makes index 1 the edge in the loop below.
    for (int entry : {-1, 1, 1000000}) {
        EXPECT_EQ(Call(8, {CLibraryCaller::Int(entry)}), SResult::Int(0));
        EXPECT_EQ(Call(9, {CLibraryCaller::Int(entry), CLibraryCaller::Int(0)}), SResult::Text(""));
        EXPECT_EQ(Call(10, {CLibraryCaller::Int(entry)}), SResult::Int(0));
        EXPECT_EQ(Call(11, {CLibraryCaller::Int(entry), CLibraryCaller::Int(0)}), SResult::Text(""));
    }
    for (int index : {-1, 1, 7}) {
        EXPECT_EQ(Call(9, {CLibraryCaller::Int(0), CLibraryCaller::Int(index)}), SResult::Text(""));
        EXPECT_EQ(Call(11, {CLibraryCaller::Int(0), CLibraryCaller::Int(index)}), SResult::Text(""));
        EXPECT_EQ(Call(12, {CLibraryCaller::Int(0), CLibraryCaller::Int(index)}), SResult::Text(""));
    }
}

// A fresh log's image: "ADL", version 1, one entry of one empty line and
// no pairs, enabled, no name: 23 bytes and one of padding.
TEST_F(ADVLogList, AFreshLogSavesSixInts)
{
    const std::int32_t array = caller.NewArray(10);
    EXPECT_EQ(Call(13, {caller.RefArray(array)}), SResult::Bool(true));
    const std::string bytes("ADL\0" "\x01\0\0\0" "\x01\0\0\0" "\x01\0\0\0" "\0" "\0\0\0\0" "\x01" "\0" "\0", 24);
    std::vector<std::int32_t> expected(6);
    std::memcpy(expected.data(), bytes.data(), 24);
    EXPECT_EQ(caller.IntsOf(array), expected);
}

TEST_F(ADVLogList, LoadingReplacesTheLogOnlyWhenTheImageReads)
{
    Append("first", "x");
    Call(4, {caller.String("k"), caller.String("v")});
    Append("second", "y");
    const std::int32_t saved = caller.NewArray(10);
    ASSERT_EQ(Call(13, {caller.RefArray(saved)}), SResult::Bool(true));
    const std::vector<std::uint8_t> before = Image();

    Call(0);
    ASSERT_EQ(Call(14, {caller.RefArray(saved)}), SResult::Bool(true));
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(Read(), (std::vector<std::string>{"first [k=v]", "second"}));

    std::vector<std::int32_t> words = caller.IntsOf(saved);
    // Flips the case of the tag's first letter, A (0x41) to a (0x61), with ints stored low byte
    // first.
    words[0] ^= 0x20;
    EXPECT_EQ(Call(14, {caller.RefArray(IntArray(words))}), SResult::Bool(false)) << "not the tag";
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(Call(14, {caller.RefArray(caller.NewArray(10))}), SResult::Bool(false)) << "an empty array";
    EXPECT_EQ(Image(), before);

    // No entries: one new entry, and the enabled byte and name as read.
    const std::string none("ADL\0" "\x01\0\0\0" "\0\0\0\0" "\0" "n\0\0", 16);
    std::vector<std::int32_t> noneWords(4);
    std::memcpy(noneWords.data(), none.data(), 16);
    ASSERT_EQ(Call(14, {caller.RefArray(IntArray(noneWords))}), SResult::Bool(true));
    EXPECT_EQ(Call(7), SResult::Int(0));
    EXPECT_EQ(Call(6), SResult::Bool(false));
    Append("after", "n");
    EXPECT_EQ(Read(), (std::vector<std::string>{}));
    Call(5, {CLibraryCaller::Bool(true)});
    Append("after", "n");
    EXPECT_EQ(Read(), (std::vector<std::string>{"after"})) << "the name n was read";

    // The limit holds for commits, not for loading.
    CADVLogList big;
    std::vector<std::uint8_t> image = big.MakeImage();
    const std::string entry("\x01\0\0\0" "x\0" "\0\0\0\0", 10);
    // Keeps the tag, version and count of a fresh image, puts 1500 entries of 10 bytes behind them
    // and writes the real count over offset 8. With the enabled byte and an empty name that's 12 +
    // 15000 + 2 = 15014 bytes, padded to 15016, or 3754 ints.
    image.resize(12);
    for (int i = 0; i < 1500; ++i)
        image.insert(image.end(), entry.begin(), entry.end());
    const std::int32_t count = 1500;
    std::memcpy(image.data() + 8, &count, 4);
    image.push_back(1);
    image.push_back(0);
    image.resize((image.size() + 3) / 4 * 4, 0);
    std::vector<std::int32_t> bigWords(image.size() / 4);
    std::memcpy(bigWords.data(), image.data(), image.size());
    ASSERT_EQ(Call(14, {caller.RefArray(IntArray(bigWords))}), SResult::Bool(true));
    EXPECT_EQ(Call(7), SResult::Int(1500));
}

// Every truncation and every single-byte change of an image either loads a
// log that saves and loads again to the same image, or leaves the log as
// it was.
TEST_F(ADVLogList, ADamagedImageLeavesTheLog)
{
    CADVLogList source;
    source.AppendText("one", "a");
    source.NewLine();
    source.AppendText("two", "a");
    source.AddPair("k", "v");
    source.AppendText("three", "b");
    const std::vector<std::uint8_t> image = source.MakeImage();
    CADVLogList& log = *advloglist::GetADVLogList();
    log.AppendText("as it was", "z");
    const std::vector<std::uint8_t> before = log.MakeImage();
    // Leaves the log equal to before for the next damaged image: a refused one mustn't have
    // changed it, and an accepted one is undone by loading before. The lambda returns nothing
    // because ASSERT_TRUE needs a void function.
    auto check = [&](const std::vector<std::uint8_t>& damaged, const std::string& what) {
        if (log.LoadImage(damaged.data(), damaged.size())) {
            const std::vector<std::uint8_t> loaded = log.MakeImage();
            CADVLogList again;
            ASSERT_TRUE(again.LoadImage(loaded.data(), loaded.size())) << what;
            EXPECT_EQ(again.MakeImage(), loaded) << what;
            log.LoadImage(before.data(), before.size());
        } else {
            EXPECT_EQ(log.MakeImage(), before) << what;
        }
    };
    for (std::size_t size = 0; size < image.size(); ++size)
        check(std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)),
              "cut to " + std::to_string(size));
    for (std::size_t at = 0; at < image.size(); ++at) {
        // In the top byte of a count 0x7F gives at least 2130706432 and 0xFF sets the sign bit.
        // Where a byte already holds the value, the image is unchanged.
        for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            std::vector<std::uint8_t> damaged = image;
            damaged[at] = value;
            check(damaged, "byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    }
}

} // namespace
