/*
 * Runs the text and byte forms of EX definition files through the analyser and the readers.
 * AnalyseFile parses one file from a temporary folder and yields either a dump of the definitions
 * or the error text, so a test compares a single string for both outcomes. Expected errors are
 * Opening followed by the messages, those of an included file before that of the file including
 * it. The reader tests also rewrite a file on disk and ask the same reader to analyse it again.
 */
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXAnalyser.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXReader.h"
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "tests/data/exfile/EXLogLine.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"
#include "tools/ex/EXBinaryWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace exfile;
using extest::At;
using testsupport::DumpEXDefinitions;

class EXAnalyserFiles : public ::testing::Test {
protected:
    // googletest allows one stderr capture at a time, so each start needs its matching
    // GetCapturedStderr; the text itself is thrown away.
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override { ::testing::internal::GetCapturedStderr(); }

    // The definitions of the text file, or the log after "error:".
    std::string AnalyseFile(const std::string& name, IDebugFile* debugFile = nullptr)
    {
        // A new set and analyser per call, so files included in one analysis do not count as read
        // in the next.
        CDefineDataFactory set;
        CEXAnalyser analyser;
        if (!analyser.AnalyseTextFile(set, folder.EnginePath(name), debugFile))
            return "error:\n" + analyser.TakeErrorText();
        return DumpEXDefinitions(set);
    }

    std::string Opening(const std::string& name) const
    {
        return std::string("error:\n") + kMsgTextAnalysisFailed + "\n\n" +
               FormatString(kMsgSourcePath, folder.EnginePath(name).c_str()) + "\n";
    }

    testsupport::CTempFolder folder;
};

TEST_F(EXAnalyserFiles, IncludesAreReadOncePerAnalysisRelativeToTheirFile)
{
    folder.MakeHostFolder("sub");
    // The file holds two backslashes, which its string syntax reads as one. leaf.txt is found
    // beside part.txtex, L = 2 makes B = 3, and x takes B.
    folder.WriteHostFile("main.txtex", "#include \"sub\\\\part.txtex\"\nx = B\n");
    folder.WriteHostFile("sub/part.txtex", "#include \"leaf.txt\"\n#define B = (L + 1)\n");
    folder.WriteHostFile("sub/leaf.txt", "#define L = 2\nleaf = L\n");
    EXPECT_EQ(AnalyseFile("main.txtex"), "leaf: 2\nx: 3\n");

    folder.WriteHostFile("twice.txtex", "#include \"one.txtex\"\n#include \"two.txtex\"\n");
    folder.WriteHostFile("one.txtex", "a = 1\n");
    folder.WriteHostFile("two.txtex", "\n#include \"one.txtex\"\n");
    EXPECT_EQ(AnalyseFile("twice.txtex"), Opening("twice.txtex") + At(2, "one.txtex", kMsgIncludeRecursive) +
                                              At(2, "two.txtex", kMsgIncludeFailed));

    folder.WriteHostFile("self.txtex", "#include \"self.txtex\"\n");
    EXPECT_EQ(AnalyseFile("self.txtex"), Opening("self.txtex") + At(1, "self.txtex", kMsgIncludeRecursive));
    folder.WriteHostFile("missing.txtex", "a = 1 #include \"nope.txtex\"\n");
    EXPECT_EQ(AnalyseFile("missing.txtex"), Opening("missing.txtex") + At(1, "nope.txtex", kMsgIncludeMissing));
    folder.WriteHostFile("noname.txtex", "#include x\n");
    EXPECT_EQ(AnalyseFile("noname.txtex"), Opening("noname.txtex") + At(1, "x", kMsgIncludeNeedsString));
    // Nothing follows the directive, and the message comes without a line.
    folder.WriteHostFile("last.txtex", "#include");
    EXPECT_EQ(AnalyseFile("last.txtex"), Opening("last.txtex") + kMsgIncludeNeedsString + "\n");
}

TEST_F(EXAnalyserFiles, ToolConstantsComeFromTheDebugInformation)
{
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.intConstants["I"] = 5;
    mainSystem.floatConstants["F"] = 0.25f;
    mainSystem.stringConstants["S"] = "str";
    mainSystem.boolConstants["B"] = true;
    auto* constants = static_cast<IDebugFile*>(mainSystem.QueryInterface(IID_IDebugFile));
    // The row leaves its first cell empty, so x falls back on its default. The dump marks a value
    // with its constant's name, but the copied default shows as a plain 5.
    folder.WriteHostFile("tool.txtex", "a = ::I\nb = ::F\nc = ::B\nd = ::S\ne = [::I]\nt (int x = ::I, int y)\n{\n,1;\n}");
    EXPECT_EQ(AnalyseFile("tool.txtex", constants),
              "a: <I>5\nb: <F>f:0.25\nc: <B>1\nd: <S>\"str\"\ne: [<I>5]\nt: (int x<I>=5, int y){5, 1}\n");
    folder.WriteHostFile("keys.txtex", "t (key int id)\n{\n::I;\n5;\n}");
    const std::string dup = FormatString(kMsgDuplicateKey, "5");
    EXPECT_EQ(AnalyseFile("keys.txtex", constants),
              Opening("keys.txtex") +
                  FormatString(kMsgErrorAtLine, 3, FormatString(kMsgDuplicateKeyWithTool, "5", "I").c_str()) + "\n" +
                  FormatString(kMsgErrorAtLine, 4, dup.c_str()) + "\n" + At(1, "t", kMsgTableFailed));
    // Analysis goes on after a missing constant, so both are reported.
    folder.WriteHostFile("nope.txtex", "a = ::NOPE\nb = ::GONE\n");
    EXPECT_EQ(AnalyseFile("nope.txtex", constants), Opening("nope.txtex") + At(1, "NOPE", kMsgMissingToolConstant) +
                                                         At(2, "GONE", kMsgMissingToolConstant));
    // The reader creators ask the main system for them.
    const std::string path = folder.EnginePath("tool.txtex");
    // No debug file is passed here, so the 5 read below can only come through the main system.
    IEXReader* reader = CreateEXReaderFromFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetInt("a", 0), 5);
    reader->Release();
}

TEST_F(EXAnalyserFiles, OnlyTextExtensionsAreRead)
{
    folder.WriteHostFile("upper.TXT", "a = 1");
    EXPECT_EQ(AnalyseFile("upper.TXT"), "a: 1\n");
    folder.WriteHostFile("other.dat", "a = ]");
    // The bad value is not even looked at: a foreign extension counts as success with no
    // definitions.
    EXPECT_EQ(AnalyseFile("other.dat"), "");
}

TEST_F(EXAnalyserFiles, AFolderStopsAtItsFirstBadFileKeepingWhatCameBefore)
{
    folder.MakeHostFolder("ex/sub");
    folder.WriteHostFile("ex/sub/deep.txtex", "deep = 1");
    folder.WriteHostFile("ex/a.txtex", "a = 1");
    folder.WriteHostFile("ex/b.txtex", "b = ]");
    folder.WriteHostFile("ex/c.txtex", "c = 1");
    folder.WriteHostFile("ex/skip.bin", "junk");
    CDefineDataFactory set;
    CEXAnalyser analyser;
    // deep is present and c is not: the subfolder is read before b fails, and c comes too late.
    EXPECT_FALSE(analyser.AnalyseFolder(set, folder.EnginePath("ex"), nullptr));
    // b was made before its value failed.
    EXPECT_EQ(DumpEXDefinitions(set), "a: 1\nb: none\ndeep: 1\n");
    // A folder that does not exist counts as success, with nothing to read.
    EXPECT_TRUE(analyser.AnalyseFolder(set, folder.EnginePath("none"), nullptr));
}

TEST_F(EXAnalyserFiles, AMissingByteFormFileIsReadOnceItIsThere)
{
    const std::string path = folder.EnginePath("late.ex");
    // The reader is made although the file is absent; it keeps the path for Reanalyse.
    IEXReader* reader = CreateEXReaderFromBinaryFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Exists("a"));
    CDefineDataFactory set;
    set.GetOrCreate("a", -1).SetInt(3);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(ex::WriteEXBinary(set, image, error)) << error;
    folder.WriteHostFile("late.ex", std::string(image.begin(), image.end()));
    EXPECT_TRUE(reader->Reanalyse());
    EXPECT_EQ(reader->GetInt("a", 0), 3);
    // A damaged file fails, and the reader then forgets it.
    folder.WriteHostFile("late.ex", "HEAD");
    EXPECT_FALSE(reader->Reanalyse());
    // The damaged file is still there, yet this succeeds, because the reader no longer has a file
    // to read.
    EXPECT_TRUE(reader->Reanalyse());
    EXPECT_FALSE(reader->Exists("a"));
    reader->Release();
}

TEST_F(EXAnalyserFiles, ATextFileIsReadAgain)
{
    folder.WriteHostFile("live.txtex", "a = 1");
    const std::string path = folder.EnginePath("live.txtex");
    IEXReader* reader = CreateEXReaderFromFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    folder.WriteHostFile("live.txtex", "a = 2");
    EXPECT_TRUE(reader->Reanalyse());
    EXPECT_EQ(reader->GetInt("a", 0), 2);
    reader->Release();
}

} // namespace
