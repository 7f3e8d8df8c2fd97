/*
 * Runs readers as a caller would: content goes in as text, a file or a binary image, and answers
 * come back through the reader interfaces, singly or through a list that asks several readers. The
 * fixture supplies a script machine for arrays that receive names, and a headless user interface
 * whose recorded message boxes show how a failed analysis was reported. A creator returns null on
 * failure, so results are checked before use, and readers and lists end with Release.
 */
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXReader.h"
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "platform/Headless.h"
#include "tests/data/exfile/EXLogLine.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/TempFolder.h"
#include "tools/ex/EXBinaryWriter.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace exfile;
using extest::At;
using platform::CHeadlessUi;
using Names = std::vector<std::string>;

// The length is passed along, so the text is not measured by a terminating zero. The caller
// releases the reader, except where it is handed to a list: the tests then release just the list.
IEXReader* FromText(const std::string& text)
{
    return CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

std::string StringOf(IEXTreeReader& reader, const char* name, const char* fallback = "dflt")
{
    common::CStringWrapper text;
    reader.GetString(&text, name, fallback);
    return text.Str();
}

class EXReaders : public ::testing::Test {
protected:
    // A script array of the element type, holding the strings given.
    tarnvm::CArrayPage& Array(const Names& strings, std::int32_t type = tarnvm::typecode::String)
    {
        tarnvm::CArrayPage& array = *machine.table.GetArrayPage(machine.table.NewArrayPage(type, -1, 0));
        // The slots must exist before the loop sets them by index; with no strings the array
        // starts at a count of zero.
        array.Alloc(static_cast<int>(strings.size()));
        for (std::size_t i = 0; i < strings.size(); ++i)
            array.SetString(static_cast<int>(i), strings[i].c_str());
        return array;
    }

    // Each element is dereferenced without a check, so this is for arrays that hold only strings.
    static Names Strings(tarnvm::CArrayPage& array)
    {
        Names strings;
        for (int i = 0; i < array.GetCount(); ++i)
            strings.push_back(array.GetString(i)->Get());
        return strings;
    }

    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};

    // The user interface is one shared instance, so boxes left by an earlier test must be cleared
    // or the box counts would be wrong.
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        // The developer log gets every failed analysis.
        ::testing::internal::CaptureStderr();
    }
    // Ends the capture begun in SetUp and drops its text. Google Test allows one stderr capture at
    // a time, so the two must stay paired.
    void TearDown() override { ::testing::internal::GetCapturedStderr(); }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(EXReaders, AReaderAnswersByNameAndPathWithItsConversions)
{
    // The number of stars gives the depth: c, with two, belongs to b, which belongs to t.
    IEXReader* reader = FromText("n = -2.7\ni = 4\ns = \"text\"\nt\n* a = 1\n* \"x.y\" = 2\n* b\n** c = 2.5\n"
                                 "arr = [1, \"z\"]\ntab (key string k, int v)\n{\n\"p\", 1;\n\"q\", 2;\n}");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetInt("n", 0), -2);
    EXPECT_EQ(reader->GetFloat("i", 0.0f), 4.0f);
    EXPECT_EQ(reader->GetInt("s", 9), 9);
    EXPECT_EQ(StringOf(*reader, "i"), "dflt");
    EXPECT_EQ(StringOf(*reader, "s"), "text");
    EXPECT_EQ(StringOf(*reader, "missing"), "dflt");
    EXPECT_EQ(reader->GetType("t"), kEXTree);
    EXPECT_EQ(reader->GetType("t.b"), kEXInnerNode);
    EXPECT_EQ(reader->GetType("t.b.c"), kEXFloat);
    EXPECT_EQ(reader->GetType("t.q"), kEXNone);
    EXPECT_EQ(reader->GetInt("t.\"x.y\"", 0), 2);
    EXPECT_TRUE(reader->Exists("t.b"));
    EXPECT_FALSE(reader->Exists("t.b.q"));
    ASSERT_NE(reader->GetTree("t.b"), nullptr);
    EXPECT_EQ(reader->GetTree("t.b")->GetFloat("c", 0.0f), 2.5f);
    EXPECT_EQ(reader->GetTable("arr"), nullptr);
    ASSERT_NE(reader->GetArray("arr"), nullptr);
    // Element 1 is the string z, so the int read gives the default 7.
    EXPECT_EQ(reader->GetArray("arr")->GetInt(1, 7), 7);
    IEXTableReader* table = reader->GetTable("tab");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FindRowByStringKey("q"), 1);
    EXPECT_EQ(table->FindRowByIntKey(1), -1);
    EXPECT_EQ(table->GetInt(table->FindRowByStringKey("q"), table->GetColumnIndex("v"), 0), 2);
    EXPECT_EQ(reader->GetTreeCount(), 1);
    // The five are n, i, s, arr and tab; t counts as a tree.
    EXPECT_EQ(reader->GetDataCount(), 5);
    common::CStringWrapper name;
    EXPECT_TRUE(reader->GetTreeName(&name, 0));
    EXPECT_EQ(name.Str(), "t");
    EXPECT_FALSE(reader->GetTreeName(nullptr, 0));
    reader->Release();
}

TEST_F(EXReaders, TreeAndValueNamesAreAppendedToAScriptArray)
{
    IEXReader* reader = FromText("t\n* a = 1\n* b\n** c = 2\n* d\n** e = 1\nv = 1");
    ASSERT_NE(reader, nullptr);
    tarnvm::CArrayPage& array = Array({"x", "y"});
    // Only the direct subtrees b and d are added, behind the strings already there; the value a is
    // left out.
    EXPECT_TRUE(reader->GetTreeNames(&array, "t"));
    EXPECT_EQ(Strings(array), (Names{"x", "y", "b", "d"}));
    EXPECT_TRUE(reader->GetValueNames(&array, ""));
    EXPECT_EQ(Strings(array).back(), "v");
    EXPECT_FALSE(reader->GetTreeNames(&array, "nothing"));
    EXPECT_FALSE(reader->GetTreeNames(nullptr, ""));
    // An array that holds no strings takes none.
    tarnvm::CArrayPage& numbers = Array({}, tarnvm::typecode::Int);
    EXPECT_FALSE(reader->GetTreeNames(&numbers, ""));
    reader->Release();
}

TEST_F(EXReaders, AListAsksItsReadersInOrder)
{
    IEXReaderList* list = CreateEXReaderList();
    // Both readers hold x, and it is counted in each: 2 values here and 2 in the next make 4.
    // Trees add up the same way, 3 and 2 to 5.
    list->AddBack(FromText("x = \"first\"\nt1 * a = 1\nt2 * a = 1\nt3 * a = 1\nonly1 = 1"));
    list->AddBack(FromText("x = 5\nu1 * b = 2\nu2 * b = 2\ny = 2.5"));
    EXPECT_FALSE(list->AddBack(nullptr));
    // The first reader with the name answers, though its string gives the
    // int read's default.
    EXPECT_EQ(list->GetInt("x", -1), -1);
    EXPECT_EQ(StringOf(*list, "x"), "first");
    EXPECT_EQ(list->GetFloat("y", 0.0f), 2.5f);
    EXPECT_EQ(list->GetType("u1.b"), kEXInt);
    EXPECT_EQ(StringOf(*list, "none"), "dflt");
    EXPECT_EQ(list->GetTreeCount(), 5);
    EXPECT_EQ(list->GetDataCount(), 4);
    common::CStringWrapper name;
    // Indices run on from one reader to the next: 0 to 2 are the first reader's trees, so 3 falls
    // in the second and 5 is past the end.
    ASSERT_TRUE(list->GetTreeName(&name, 3));
    Names secondTrees = {"u1", "u2"};
    EXPECT_NE(std::find(secondTrees.begin(), secondTrees.end(), name.Str()), secondTrees.end());
    EXPECT_FALSE(list->GetTreeName(&name, 5));
    EXPECT_NE(list->GetTree("u2"), nullptr);

    tarnvm::CArrayPage& array = Array({});
    EXPECT_TRUE(list->GetTreeNames(&array, ""));
    EXPECT_EQ(array.GetCount(), 5);
    // u2 has no subtrees and is known to the second reader only, yet the call succeeds: what
    // counts is that a reader has the path.
    EXPECT_TRUE(list->GetTreeNames(&array, "u2"));
    EXPECT_FALSE(list->GetTreeNames(&array, "nothing"));
    EXPECT_FALSE(list->GetTreeNames(&array, nullptr));

    list->AddFront(FromText("x = 7"));
    EXPECT_EQ(list->GetInt("x", -1), 7);
    list->Release();
}

TEST_F(EXReaders, FailedAnalysesShowTheirLogAndGiveNoReader)
{
    EXPECT_EQ(FromText("a = ]"), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    // The log follows the headline, innermost error first: the bad value at the bracket, then the
    // definition a that failed because of it.
    EXPECT_EQ(Boxes()[0], std::string(kMsgAnalysisFailureBox) + kMsgMemoryTextAnalysisFailed + "\n" +
                              At(1, "]", kMsgBadDefinitionValue) + At(1, "a", kMsgDefinitionFailed));

    // Clears the first failure's box, so the count of one below belongs to the binary image alone.
    CHeadlessUi::Instance().Reset();
    fileimage::CFileImageMaker entry;
    entry.WriteInt32(9);
    entry.WriteInt32(11);
    entry.WriteInt32(3);
    // The message quotes this name, so the entry is read this far before its data fails.
    entry.WriteRawString("bad");
    entry.WriteInt32(0);
    const auto image = ex::PackEXImage(entry.GetImage(), 1);
    EXPECT_EQ(CreateEXReaderFromMemory(image.data(), static_cast<int>(image.size())), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], std::string(kMsgAnalysisFailureBox) + kMsgBinaryAnalysisFailed + "\n" +
                              FormatString(kMsgDataReadFailedAt, "bad") + "\n");
}

TEST_F(EXReaders, MemoryIsTextUnlessItStartsLikeTheByteForm)
{
    const unsigned char text[] = "a = 1 b = 22";
    IEXReader* reader = CreateEXReaderFromMemory(text, 12);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetInt("b", 0), 22);
    reader->Release();

    // One byte less would still read as text, a = 1 b = 2, but eleven bytes are too few and are
    // refused as an invalid image before any parsing result is given.
    EXPECT_EQ(CreateEXReaderFromMemory(text, 11), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMsgInvalidImage});
}

TEST_F(EXReaders, ReanalysisGivesItsRealResultAndReadersFromMemoryKeepTheirContent)
{
    testsupport::CTempFolder folder;
    folder.WriteHostFile("live.txtex", "a = 1");
    CDefineDataFactory set;
    set.GetOrCreate("c", -1).SetInt(3);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(ex::WriteEXBinary(set, image, error)) << error;
    IEXReaderList* list = CreateEXReaderList();
    list->AddBack(CreateEXReaderFromFile(folder.EnginePath("live.txtex").c_str()));
    list->AddBack(FromText("b = 2"));
    list->AddBack(CreateEXReaderFromBinary(image.data(), static_cast<int>(image.size())));
    // Asks the list afresh at each call, with 0 as the default, so a reader that lost its content
    // shows up as 0.
    const auto values = [&] {
        return std::vector<int>{list->GetInt("a", 0), list->GetInt("b", 0), list->GetInt("c", 0)};
    };
    EXPECT_TRUE(list->Reanalyse());
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Boxes().empty());
    // A damaged text fails with one box; the others read their bytes again.
    folder.WriteHostFile("live.txtex", "a = ]");
    // One failing reader makes the whole result false. Its old value 1 is gone too, so a now reads
    // as the default.
    EXPECT_FALSE(list->Reanalyse());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMsgTextAnalysisFailed});
    EXPECT_EQ(values(), (std::vector<int>{0, 2, 3}));
    list->Release();
}

TEST_F(EXReaders, TextCreatorsAskTheMainSystemForDebugInformation)
{
    // The fake is not passed to the creators, so it has to exist before the first one runs. The
    // text creator asks it once; the count staying at 1 afterwards shows that the binary creator
    // does not ask.
    testsupport::CFakeMainSystem mainSystem;
    IEXReader* reader = FromText("a = 1");
    ASSERT_NE(reader, nullptr);
    reader->Release();
    EXPECT_EQ(mainSystem.CountQueries(IID_IDebugFile), 1);
    const unsigned char* none = nullptr;
    IEXReader* empty = CreateEXReaderFromBinary(none, 0);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(mainSystem.CountQueries(IID_IDebugFile), 1);
}

} // namespace
