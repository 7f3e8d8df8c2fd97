// The debug information's questions: lines of code offsets and back,
// functions, files, declared names and constants, and bad indexes.
#include "debug/debugfile/DebugFile.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"
#include "tools/ainasm/DebugWriter.h"
#include "foundation/common/Memory.h"
#include "foundation/usernotice/UserNotice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ainasm::SDebugImage;
using debugfile::CDebugFile;

// Builds small debug images in memory, writes them with CDebugWriter and questions the CDebugFile
// that reads the bytes back, so writer and reader are checked as a pair. A line table holds a code
// offset for each source line, the index being the line, and -1 marks a line without code. Lookups
// go through ReadImage and then Find, which packs FindLine's answer into an SLine; a plain linear
// search is the yardstick for random tables. The last tests use Load instead, with real files in a
// temporary folder and the notices caught by a fake main system.
SDebugImage WithFiles(std::vector<std::vector<std::int32_t>> tables)
{
    SDebugImage image;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        auto& file = image.files.emplace_back();
        file.name = "file" + std::to_string(i);
        file.text = "text";
        file.lines = std::move(tables[i]);
    }
    return image;
}

// The ASSERT leaves this helper and not the calling test, which runs on with the file as Read left
// it.
void ReadImage(CDebugFile& file, const SDebugImage& image)
{
    const std::vector<std::uint8_t> bytes = ainasm::CDebugWriter::WriteFile(image);
    ASSERT_TRUE(file.Read(bytes.data(), bytes.size()));
}

struct SLine {
    int file;
    int line;
    bool operator==(const SLine&) const = default;
};

SLine Find(CDebugFile& file, int offset)
{
    // Starts from file 7, which no test here has. A FindLine that returned false without writing
    // its outputs would fail the next check, because 7 >= 0 is true.
    SLine found{7, 7};
    const bool answered = file.FindLine(found.file, found.line, offset);
    EXPECT_EQ(answered, found.file >= 0);
    return found;
}

constexpr SLine kNone{-1, -1};

TEST(DebugFileQueries, LinesOfCodeOffsets)
{
    CDebugFile file;
    ReadImage(file, WithFiles({{100, -1, 120}}));
    EXPECT_EQ(Find(file, 99), kNone);
    EXPECT_EQ(Find(file, 100), (SLine{0, 0}));
    EXPECT_EQ(Find(file, 110), (SLine{0, 0}));
    // Line 2 is the last with code: it has no upper bound.
    EXPECT_EQ(Find(file, 120), kNone);
    EXPECT_EQ(Find(file, -1), kNone);

    int offset = 0;
    EXPECT_TRUE(file.GetLineCodeOffset(0, 1, offset));
    EXPECT_EQ(offset, 100);
    EXPECT_TRUE(file.GetLineCodeOffset(0, 2, offset));
    EXPECT_EQ(offset, 120);
    for (const auto& [index, line] : std::vector<std::pair<int, int>>{{0, 3}, {0, -1}, {1, 0}, {-1, 0}})
        EXPECT_FALSE(file.GetLineCodeOffset(index, line, offset)) << index << " " << line;
}

TEST(DebugFileQueries, FirstFileAndFirstLineWinWhereRangesOverlap)
{
    CDebugFile file;
    // The second file's offsets fall back: its line 1 covers 50 to 119 and
    // its line 3 110 to 199.
    ReadImage(file, WithFiles({{-1, 10, 20}, {100, 50, 120, 110, 200}, {0, 300}}));
    EXPECT_EQ(Find(file, 15), (SLine{0, 1}));
    // 20 begins file 0's last line, which has no end and matches nothing, so the search goes on to
    // file 2.
    EXPECT_EQ(Find(file, 20), (SLine{2, 0}));
    EXPECT_EQ(Find(file, 60), (SLine{1, 1}));
    EXPECT_EQ(Find(file, 115), (SLine{1, 1}));
    EXPECT_EQ(Find(file, 150), (SLine{1, 3}));
    EXPECT_EQ(Find(file, 5), (SLine{2, 0}));
    EXPECT_EQ(Find(file, 250), (SLine{2, 0}));
    EXPECT_EQ(Find(file, 300), kNone);
    int offset = 0;
    EXPECT_FALSE(file.GetLineCodeOffset(0, 0, offset));
}

// The lookup as the files state it: each file in order, each line from the
// top, offsets compared as unsigned numbers.
SLine FindByWalking(const std::vector<std::vector<std::int32_t>>& tables, std::uint32_t offset)
{
    for (std::size_t f = 0; f < tables.size(); ++f) {
        const auto& lines = tables[f];
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k] == -1)
                continue;
            // Finds the end of line k's range, the next entry that is not -1. If there is none,
            // line k matches nothing.
            for (std::size_t j = k + 1; j < lines.size(); ++j) {
                if (lines[j] == -1)
                    continue;
                if (static_cast<std::uint32_t>(lines[k]) <= offset && offset < static_cast<std::uint32_t>(lines[j]))
                    return {static_cast<int>(f), static_cast<int>(k)};
                break;
            }
        }
    }
    return kNone;
}

TEST(DebugFileQueries, IndexAnswersAsTheWalkOverRandomTables)
{
    std::mt19937 random(80);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::vector<std::int32_t>> tables(1 + random() % 4);
        for (auto& lines : tables) {
            lines.resize(random() % 12);
            for (auto& entry : lines)
                entry = random() % 3 == 0 ? -1 : static_cast<std::int32_t>(random() % 64);
        }
        CDebugFile file;
        // WithFiles takes the tables by value and moves out of its copy, so these stay whole for
        // the walk.
        ReadImage(file, WithFiles(tables));
        // Entries end at 63, so 64 to 69 test offsets beyond the tables.
        for (std::uint32_t offset = 0; offset < 70; ++offset)
            ASSERT_EQ(Find(file, static_cast<int>(offset)), FindByWalking(tables, offset)) << round << " " << offset;
    }
}

TEST(DebugFileQueries, RecordsByIndexAndName)
{
    SDebugImage image = WithFiles({{0}, {}});
    // An empty text reads back as none: GetFileText(1) is null below, while the file keeps its
    // name.
    image.files[1].text.clear();
    image.files[0].variables.emplace_back().name = "g";
    for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{{"f", 1}, {"g", 2}, {"f", 3}}) {
        auto& function = image.functions.emplace_back();
        function.name = name;
        function.value = value;
    }
    auto& record = image.structs.emplace_back();
    record.name = "S";
    record.methods.push_back(image.functions[1]);
    image.constants.ints = {{"X", 4}, {"Y", 1}, {"X", 9}};
    image.constants.strings = {{"X", "text"}};
    image.constants.bools = {{"Y", 0}};
    CDebugFile file;
    ReadImage(file, image);

    // Of two functions with one name the later is found, 3 and not 1; by index both can be
    // reached.
    EXPECT_EQ(file.FindFunction("f")->GetValue(), 3);
    EXPECT_EQ(file.GetFunction(0)->GetValue(), 1);
    EXPECT_EQ(file.GetFunction(2)->GetValue(), 3);
    EXPECT_EQ(file.GetFunction(3), nullptr);
    EXPECT_EQ(file.GetFunction(-1), nullptr);
    EXPECT_EQ(file.FindFunction("h"), nullptr);
    EXPECT_EQ(file.FindFunction(nullptr), nullptr);
    EXPECT_STREQ(file.GetStruct(0)->GetMethod(0)->GetName(), "g");

    // Constants go the other way: the first X counts, 4 and not 9.
    EXPECT_EQ(file.GetIntConstant("X"), 4);
    EXPECT_STREQ(file.GetStringConstant("X"), "text");
    EXPECT_FALSE(file.HasFloatConstant("X"));
    // Y is there with the value 0, so the false from GetBoolConstant alone would not tell it from
    // a missing constant.
    EXPECT_TRUE(file.HasBoolConstant("Y"));
    EXPECT_FALSE(file.GetBoolConstant("Y"));
    EXPECT_EQ(file.GetStringConstant("x"), nullptr);
    EXPECT_EQ(file.GetIntConstant(nullptr), 0);

    IMemory* text = file.GetFileText(0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(text->GetBuffer()), "text");
    EXPECT_EQ(file.GetFileText(1), nullptr);
    EXPECT_STREQ(file.GetFileName(1), "file1");

    for (const int bad : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(file.GetFileName(bad), nullptr);
        EXPECT_EQ(file.GetFileText(bad), nullptr);
        EXPECT_EQ(file.GetFileVariableCount(bad), 0);
        EXPECT_EQ(file.GetFileVariable(bad, 0), nullptr);
        EXPECT_EQ(file.GetFileVariable(0, bad), nullptr);
        EXPECT_EQ(file.GetStruct(bad), nullptr);
        EXPECT_EQ(file.GetStruct(0)->GetMethod(bad), nullptr);
        EXPECT_EQ(file.GetFileVariable(0, 0)->GetType()->GetSubType(bad), nullptr);
    }
}

// The file front: a missing file leaves debug mode off without a word, a
// damaged one is told once with its path.
class DebugFileLoad : public testing::Test {
protected:
    void SetUp() override
    {
        usernotice::SetNoBoxes(true);
        m_mainSystem.hasOutputLog = true;
    }
    // The setting lives outside the fixture, so it is put back for tests that run later in the
    // same process.
    void TearDown() override { usernotice::SetNoBoxes(false); }

    testsupport::CFakeMainSystem m_mainSystem;
    testsupport::CTempFolder m_folder;
    CDebugFile m_file;
};

TEST_F(DebugFileLoad, MissingFileOrFolderIsNoDebugInformation)
{
    EXPECT_TRUE(m_file.Load(m_folder.EnginePath("code.DebugA")));
    EXPECT_FALSE(m_file.IsDebugMode());
    m_folder.MakeHostFolder("code.DebugA");
    EXPECT_TRUE(m_file.Load(m_folder.EnginePath("code.DebugA")));
    EXPECT_FALSE(m_file.IsDebugMode());
    EXPECT_TRUE(m_mainSystem.outputLog.Notices().empty());
}

TEST_F(DebugFileLoad, ReadsAFileAndTellsOfADamagedOne)
{
    const std::vector<std::uint8_t> bytes = ainasm::CDebugWriter::WriteFile(WithFiles({{0, 2}}));
    m_folder.WriteHostFile("code.DebugA", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(m_file.Load(m_folder.EnginePath("code.DebugA")));
    EXPECT_TRUE(m_file.IsDebugMode());
    EXPECT_EQ(m_file.GetFileCount(), 1);

    // The same m_file now loads a copy cut to 20 bytes, so the failure must also end the debug
    // mode that the good load began.
    m_folder.WriteHostFile("code.DebugA", std::string(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(m_file.Load(m_folder.EnginePath("code.DebugA")));
    EXPECT_FALSE(m_file.IsDebugMode());
    // "デバッグ情報ファイル【 %s 】の読み込みに失敗しました"
    const std::string expected = "\x83" "f\x83o\x83" "b\x83O\x8F\xEE\x95\xF1\x83t\x83@\x83" "C\x83\x8B\x81y " +
                                 m_folder.EnginePath("code.DebugA") +
                                 " \x81z\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC"
                                 "\x82\xB5\x82\xBD\n";
    // Comparing the whole list shows that there was one notice and no more. The literals above are
    // split before f, b and C because a hex escape would take those letters as further digits.
    EXPECT_EQ(m_mainSystem.outputLog.Notices(), std::vector<std::string>{expected});
}

} // namespace
