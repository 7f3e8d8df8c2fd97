// The script debugger's model on a running machine: the call-stack
// snapshot with its display names, and breakpoints toggled, enabled and
// reloaded against the debug information and the breakpoint file.
#include "debug/dpanalysis/Model.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "tests/debug/dpanalysis/WatchMachine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dpanalysis::CFuncStackInfo;

TEST(FuncStackInfo, DisplayNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Foo@0", "Foo::Foo"},
        {"Foo@1", "Foo::~Foo"},
        {"Foo@2", "Foo::!Foo"},
        {"Foo@Bar", "Foo::Bar"},
        {"A::B@0", "A::B::B"},
        {"main", "main"},
        {"Foo@", "Foo::"},
        // "＠" has "@" as its second byte.
        {"\x81\x97" "X@1", "\x81\x97" "X::~\x81\x97" "X"},
        {"\x81@X", "\x81@X"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(CFuncStackInfo::DisplayName(name), shown) << name;
}

// The 0-based number of the first source line that holds the text.
int LineOf(debugfile::CDebugFile& file, const std::string& text)
{
    IMemory* memory = file.GetFileText(0);
    const std::string source(reinterpret_cast<const char*>(memory->GetBuffer()), static_cast<std::size_t>(memory->GetSize()));
    const std::size_t at = source.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(DebuggerModel, StackAndBreakPoints)
{
    dpanalysistest::CWatchMachine machine;
    machine.Machine().MainSystem().provided.emplace_back(IID_IVM, static_cast<IVM*>(&machine.Machine().VM()));
    machine.Machine().Folder().MakeHostFolder("DP");
    int stops = 0;
    machine.Run([&](dpanalysis::CDebugVM& context, int mark) {
        if (mark != 1)
            return;
        ++stops;
        debugfile::CDebugFile& file = machine.DebugFile();
        dpanalysis::CModel model(&file);
        ASSERT_TRUE(model.Initialize());
        model.GetStackInfo().Refresh();
        std::vector<std::string> names;
        for (const auto& frame : model.GetStackInfo().GetFrames())
            names.push_back(frame.functionName + " " + frame.displayName);
        EXPECT_EQ(names, (std::vector<std::string>{"main main", "outer outer", "Holder@look Holder::look"}));

        EXPECT_EQ(model.GetFileName(0), "code.asm");
        EXPECT_EQ(model.GetFileName(1), "");
        EXPECT_EQ(model.IndexOfFile("code.asm"), 0);
        EXPECT_EQ(model.IndexOfFile("CODE.asm"), -1);

        // Toggled twice: nothing left, in the list or the file.
        const int look = LineOf(file, "PUSH 1 CALLHLL");
        model.ToggleBreakPoint(0, look);
        ASSERT_EQ(model.GetBreakPoints().GetCount(), 1);
        EXPECT_TRUE(model.HitTest(model.GetBreakPoints().Get(0).codeOffset, &context));
        model.ToggleEnabled(0, look);
        EXPECT_FALSE(model.HitTest(model.GetBreakPoints().Get(0).codeOffset, &context));
        EXPECT_EQ(machine.Machine().Folder().ReadHostFile("DP/BreakPointFile.txt"),
                  "code.asm\r\n" + std::to_string(look + 1) + "\r\n0\r\n\r\n0\r\n");
        model.ToggleBreakPoint(0, look);
        EXPECT_EQ(model.GetBreakPoints().GetCount(), 0);
        EXPECT_EQ(machine.Machine().Folder().ReadHostFile("DP/BreakPointFile.txt"), "");

        // A label's line has no code: the line above it lends its own.
        const int label = LineOf(file, "fill:");
        int above = -1;
        ASSERT_TRUE(file.GetLineCodeOffset(0, label - 1, above));
        model.ToggleBreakPoint(0, label);
        ASSERT_EQ(model.GetBreakPoints().GetCount(), 1);
        EXPECT_EQ(model.GetBreakPoints().Get(0).line, label);
        EXPECT_EQ(model.GetBreakPoints().Get(0).codeOffset, above);
        // No code at all, or no such file: nothing.
        model.ToggleBreakPoint(0, 100000);
        model.ToggleBreakPoint(3, label);
        EXPECT_EQ(model.GetBreakPoints().GetCount(), 1);

        // From the file: two of one position make two, a name the debug
        // information does not know stays in the file only; a toggle
        // removes the first of each.
        const std::string line = std::to_string(look + 1);
        machine.Machine().Folder().WriteHostFile(
            "DP/BreakPointFile.txt", "code.asm\r\n" + line + "\r\n1\r\ng == 5\r\n1\r\ncode.asm\r\n" + line +
                                         "\r\n0\r\n\r\n0\r\nother.asm\r\n1\r\n1\r\n\r\n0\r\n");
        model.ReloadBreakPoints();
        ASSERT_EQ(model.GetBreakPoints().GetCount(), 2);
        EXPECT_EQ(model.GetBreakPoints().Get(0).GetCondition(), "g == 5");
        EXPECT_EQ(model.GetBreakPointFile().GetPoints().size(), 3u);
        model.ToggleBreakPoint(0, look);
        ASSERT_EQ(model.GetBreakPoints().GetCount(), 1);
        EXPECT_FALSE(model.GetBreakPoints().Get(0).enabled);
        EXPECT_EQ(machine.Machine().Folder().ReadHostFile("DP/BreakPointFile.txt"),
                  "code.asm\r\n" + line + "\r\n0\r\n\r\n0\r\nother.asm\r\n1\r\n1\r\n\r\n0\r\n");

        // A reload narrows the machine's trace once, whatever the number of
        // records; a file refused for its size leaves the list as it was.
        int changes = 0;
        model.SetOnBreakPointsChanged([&] { ++changes; });
        std::string records;
        for (int i = 0; i < 3; ++i)
            records += "code.asm\r\n" + line + "\r\n1\r\n\r\n0\r\n";
        machine.Machine().Folder().WriteHostFile("DP/BreakPointFile.txt", records);
        model.ReloadBreakPoints();
        EXPECT_EQ(model.GetBreakPoints().GetCount(), 3);
        EXPECT_EQ(changes, 1);
        const std::string host = machine.Machine().Folder().HostPath("DP/BreakPointFile.txt");
        ASSERT_EQ(::truncate(host.c_str(), 1ll << 30), 0);
        model.ReloadBreakPoints();
        EXPECT_EQ(model.GetBreakPoints().GetCount(), 3);
        EXPECT_EQ(model.GetBreakPointFile().GetPoints().size(), 3u);
        EXPECT_EQ(changes, 1);
    });
    EXPECT_EQ(stops, 1);
}

} // namespace
