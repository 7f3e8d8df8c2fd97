// The breakpoint file shared with the debugger program, and the live list
// with its conditions.
#include "debug/dpanalysis/BreakPoint.h"
#include "debug/dpanalysis/BreakPointFile.h"
#include "tests/debug/dpanalysis/WatchMachine.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/debuglog/FloodTeller.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dpanalysis::CBreakPointFile;
using Point = CBreakPointFile::SPoint;

std::string Dump(const std::vector<Point>& points)
{
    std::string text;
    for (const Point& p : points)
        text += "{" + p.fileName + "," + std::to_string(p.line) + "," + std::to_string(p.enabled) + "," + p.condition +
                "," + std::to_string(p.kind) + "}";
    return text;
}

TEST(BreakPointFile, ReadsItsRecords)
{
    struct SCase {
        const char* what;
        std::string bytes;
        std::vector<Point> points;
    };
    const SCase cases[] = {
        {"lines are 1-based; only \"0\" disables",
         "a.asm\r\n3\r\n1\r\n\r\n0\r\nb.asm\r\n1\r\n0\r\ni == 5\r\n1\r\nc.asm\n7\n00\nx\n2\n",
         {{"a.asm", 2, true, "", 0}, {"b.asm", 0, false, "i == 5", 1}, {"c.asm", 6, true, "x", 2}}},
        {"a last record without its final line feed loses its kind", "a.asm\r\n3\r\n1\r\ns\r\n2",
         {{"a.asm", 2, true, "s", 0}}},
        {"a line number that does not scan joins the next lines", "a.asm\nabc\n\n 12x\n0\nc\n1\n",
         {{"a.asm", 0, true, "", 0}}},
        {"a kind that does not scan does the same", "a.asm\n2\n1\nc\nk\n1\nb.asm\n",
         {{"a.asm", 1, true, "c", 0}}},
        {"an empty file", "", {}},
        {"a name alone", "a.asm\n", {{"a.asm", 0, true, "", 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = CBreakPointFile::Parse(c.bytes);
        EXPECT_EQ(points, c.points) << Dump(points);
    }
    // The joined field is read again with the next line: "k" then "k1".
    const auto joined = CBreakPointFile::Parse("a.asm\n2\n1\nc\nk\n1\nb.asm\n");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].kind, 0) << "\"k1\" does not scan either";
    const auto scanned = CBreakPointFile::Parse("a.asm\nx\n5\n1\n\n2\n");
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].line, 0) << "\"x5\" does not scan";
}

TEST(BreakPointFile, KeepsEveryChangeOnDisk)
{
    testsupport::CTempFolder temp;
    CBreakPointFile file(temp.Engine() + "\\BreakPointFile.txt");
    file.Load();
    EXPECT_TRUE(file.GetPoints().empty()) << "a missing file";
    file.Add("a.asm", 4);
    file.Add("a.asm", 4);
    file.Add("b.asm", 0);
    file.SetEnabled("a.asm", 4, false);
    EXPECT_EQ(temp.ReadHostFile("BreakPointFile.txt"),
              "a.asm\r\n5\r\n0\r\n\r\n0\r\na.asm\r\n5\r\n1\r\n\r\n0\r\nb.asm\r\n1\r\n1\r\n\r\n0\r\n");
    file.Remove("a.asm", 4);
    file.Remove("c.asm", 4);
    CBreakPointFile again(file.GetPath());
    again.Load();
    EXPECT_EQ(again.GetPoints(), (std::vector<Point>{{"a.asm", 4, true, "", 0}, {"b.asm", 0, true, "", 0}}))
        << Dump(again.GetPoints());

    // A save into a folder that is not there fails quietly, keeping the
    // records.
    CBreakPointFile lost(temp.Engine() + "\\none\\BreakPointFile.txt");
    lost.Add("a.asm", 1);
    EXPECT_EQ(lost.GetPoints().size(), 1u);
    EXPECT_FALSE(lost.Save());
}

// A line number that does not read joins every following line while it
// may still start a number: lines that end the hope at once, blanks that
// keep it, and a sign that keeps it after them. Each is read in time
// linear in its length: the sizes double, and no file of a few megabytes
// takes a second (a file of 256 KiB took seconds when each join copied and
// scanned the whole joined text again).
TEST(BreakPointFile, ParsesInTimeLinearInItsLength)
{
    struct SFiller {
        const char* what;
        const char* start;
        const char* line;
    };
    const SFiller fillers[] = {
        {"a word", "a.asm\nabc\n", "x\r\n"},
        {"blanks", "a.asm\n", " \t\r\n"},
        {"a sign and blanks", "a.asm\n1\n1\n\n-\n", "\n"},
    };
    using Clock = std::chrono::steady_clock;
    for (const SFiller& filler : fillers) {
        SCOPED_TRACE(filler.what);
        std::chrono::duration<double> last{};
        std::chrono::duration<double> before{};
        for (std::size_t size = 256u << 10; size <= (4u << 20); size *= 2) {
            std::string bytes = filler.line;
            while (bytes.size() < size)
                bytes += bytes;
            bytes.insert(0, filler.start);
            auto fastest = std::chrono::duration<double>::max();
            for (int attempt = 0; attempt < 3; ++attempt) {
                const auto start = Clock::now();
                const auto points = CBreakPointFile::Parse(bytes);
                fastest = std::min<std::chrono::duration<double>>(fastest, Clock::now() - start);
                ASSERT_EQ(points.size(), 1u);
                EXPECT_EQ(points[0].line, 0);
                EXPECT_EQ(points[0].kind, 0);
            }
            ASSERT_LT(fastest.count(), 1.0) << size << " bytes";
            before = last;
            last = fastest;
        }
        EXPECT_LT(last.count(), 3 * before.count() + 0.005) << "twice the file, about twice the time";
    }
}

// A breakpoint file beyond its bound is judged by its size and not read:
// one line names it, and the records stay as they were. One at the bound
// is read whole.
TEST(BreakPointFile, AFileBeyondItsBoundIsRefusedWithOneLine)
{
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.hasOutputLog = true;
    testsupport::CTempFolder temp;
    CBreakPointFile file(temp.Engine() + "\\BreakPointFile.txt");
    file.Add("a.asm", 4);
    const std::string record = "b.asm\r\n2\r\n1\r\n\r\n0\r\n";
    struct SCase {
        const char* what;
        std::uint64_t size;
        bool read;
    };
    const SCase cases[] = {
        {"a sparse gigabyte", 1ull << 30, false},
        {"past 4 GiB", (4ull << 30) + record.size(), false},
        {"one byte past the bound", CBreakPointFile::kMaxFileBytes + 1ull, false},
        {"at the bound", CBreakPointFile::kMaxFileBytes, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each its own flood of refusals: the quiet that ends one is passed.
        debuglog::CFloodTeller::TellEndedFloods(debuglog::CFloodTeller::Clock::now() +
                                                debuglog::CFloodTeller::kQuiet);
        mainSystem.outputLog.texts.clear();
        const std::string host = temp.HostPath("BreakPointFile.txt");
        {
            // Records at its start, and the rest a hole that reads as blank
            // lines' worth of zeros.
            std::ofstream(host, std::ios::binary | std::ios::trunc) << record << record;
        }
        ASSERT_EQ(::truncate(host.c_str(), static_cast<off_t>(c.size)), 0);
        EXPECT_EQ(file.Load(), c.read);
        if (c.read) {
            EXPECT_EQ(file.GetPoints().size(), 2u);
            EXPECT_TRUE(mainSystem.outputLog.texts.empty());
            continue;
        }
        EXPECT_EQ(file.GetPoints(), (std::vector<Point>{{"a.asm", 4, true, "", 0}})) << Dump(file.GetPoints());
        EXPECT_EQ(mainSystem.outputLog.texts,
                  std::vector<std::string>{"filesystem: the file " + file.GetPath() + " of " +
                                           std::to_string(c.size) + " bytes is refused; its reader takes at most "
                                           "1048576 bytes\n"});
    }
    debuglog::ReleaseOutputLog();
}

TEST(BreakPointList, TwoOfOnePositionAndTheOffsetIndex)
{
    dpanalysis::CBreakPointList list;
    list.Add(0, 4, 100, true, "", 0);
    list.Add(0, 4, 100, true, "", 0);
    list.Add(1, 2, 200, false, "", 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.HitTest(100, nullptr));
    EXPECT_FALSE(list.HitTest(200, nullptr)) << "disabled";
    EXPECT_FALSE(list.HitTest(150, nullptr));
    list.SetEnabled(list.IndexOf(1, 2), true);
    EXPECT_TRUE(list.HitTest(200, nullptr));
    EXPECT_TRUE(list.Remove(0, 4));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.HitTest(100, nullptr)) << "the second one stays";
    EXPECT_TRUE(list.Remove(0, 4));
    EXPECT_FALSE(list.Remove(0, 4));
    EXPECT_FALSE(list.HitTest(100, nullptr));
    list.Clear();
    EXPECT_FALSE(list.HitTest(200, nullptr));
}

TEST(BreakPointList, Conditions)
{
    dpanalysistest::CWatchMachine machine;
    int stops = 0;
    machine.Run([&](dpanalysis::CDebugVM& context, int mark) {
        if (mark != 1)
            return;
        ++stops;
        dpanalysis::CBreakPointList list;
        list.Add(0, 1, 10, true, "g == 5", 1);
        list.Add(0, 2, 20, true, "g == 4", 1);
        list.Add(0, 3, 30, true, "s", 2);
        // An unparsable condition, and one without a valid value, hide the
        // breakpoints after them at their offset.
        list.Add(0, 4, 40, true, "g )", 1);
        list.Add(0, 5, 40, true, "", 0);
        list.Add(0, 6, 50, true, "nosuch == 1", 1);
        list.Add(0, 7, 50, true, "", 0);
        // A condition with kind 0 is no condition.
        list.Add(0, 8, 60, true, "g == 4", 0);
        EXPECT_TRUE(list.HitTest(10, &context));
        EXPECT_FALSE(list.HitTest(20, &context));
        EXPECT_TRUE(list.HitTest(30, &context)) << "the first text";
        EXPECT_FALSE(list.HitTest(30, &context)) << "the same text";
        EXPECT_FALSE(list.Get(3).HasParsedCondition());
        EXPECT_FALSE(list.HitTest(40, &context));
        EXPECT_FALSE(list.HitTest(50, &context));
        EXPECT_TRUE(list.Get(5).IsConditionFailed());
        EXPECT_TRUE(list.HitTest(60, &context));
    });
    EXPECT_EQ(stops, 1);
}

} // namespace
