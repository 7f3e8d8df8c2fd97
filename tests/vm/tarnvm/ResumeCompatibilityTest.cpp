#include "tests/support/FakeSaveData.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "tests/vm/tarnvm/ResumeImageFixture.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/ResumeManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Program;

// The save sits three frames deep: main calls a method on a struct, the
// method calls a delegate, whose one entry "f" saves with an argument, a
// string local and a value of the method's left on the stack below the
// call. The first pass goes on and changes what the image holds, then
// stops at the pump; the test puts an image under "<memory>y", and main
// loads it, which comes back inside "f" and returns through the method.
constexpr const char kCode[] = R"(
    main:
        PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF S_PUSH "kept" S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 2 REF PUSH 0 PUSH 30 ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
        PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 2 REF PUSH 5 PUSH 9 CALLMETHOD 1 ASSIGN POP
        PUSHGLOBALPAGE PUSH 9 REF JUMP_IF_NONZERO done
        CALLHLL "system" "Peek" void
        S_PUSH "key" S_PUSH "<memory>y" CALLHLL "system" "ResumeLoad" void POP
        PUSHGLOBALPAGE PUSH 10 PUSH 1 ASSIGN POP
    done:
        CALLHLL "system" "Peek" void
    f_body:
        PUSHLOCALPAGE PUSH 1 REF S_PUSH "local" S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 5
        S_PUSH "key" S_PUSH "<memory>x" PUSHGLOBALPAGE PUSH 6 CALLHLL "system" "ResumeSave" void
        ASSIGN
        JUMP_IF_ZERO resumed
        PUSHLOCALPAGE PUSH 0 PUSH 1000 ASSIGN POP
        PUSHLOCALPAGE PUSH 1 REF S_PUSH "changed" S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 0 PUSH 99 ASSIGN POP
        PUSH 0 RETURN
    resumed:
        PUSHGLOBALPAGE PUSH 7 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 REF PUSHLOCALPAGE PUSH 1 REF S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 9 PUSH 1 ASSIGN POP
        PUSHLOCALPAGE PUSH 0 REF RETURN
    run_body:
        PUSHLOCALPAGE PUSH 1 PUSHSTRUCTPAGE PUSH 0 REF ASSIGN POP
        PUSH 7
        PUSHGLOBALPAGE PUSH 3 REF PUSHLOCALPAGE PUSH 0 REF DG_CALLBEGIN "Hook"
    call:
        DG_CALL "Hook" call_end
        JUMP call
    call_end:
        PLUS
        PUSHLOCALPAGE PUSH 1 REF PLUS
        RETURN
)";
constexpr const char kSavedFunctions[] = R"(
    "f" int (int n) at f_body { string t },
    "S@run" int (int k) at run_body { int m },
)";
constexpr const char kSavedTables[] = R"(
    structs { "S" { int x } }
    delegates { "Hook" int (int n) }
    globals { int g, string s, struct S object, delegate Hook hook, int result, int saved, int save_result,
              int seen_n, string seen_t, int resumed, int load_failed }
)";

std::vector<std::uint8_t> MemoryImage(CJaffaVM& vm, const std::string& name)
{
    CReadFile reader;
    EXPECT_TRUE(vm.GetResumeManager().Fetch(name, reader, true));
    return {reader.Buffer().Data(), reader.Buffer().Data() + reader.GetSize()};
}

// The stored image was written by the machine as it was before its call
// path was rebuilt: today's machine must write the same bytes (so the
// older one loads them) and go on from the stored ones as it goes on from
// its own.
TEST(ResumeCompatibility, TheStoredImageLoadsAndTodaysImageHasTheSameBytes)
{
    const std::vector<std::uint8_t> stored(std::begin(vmtest::kStoredResumeImage),
                                           std::end(vmtest::kStoredResumeImage));
    const struct {
        const char* which;
        bool stored;
    } cases[] = {{"the stored image", true}, {"today's image", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        auto* saveData = new testsupport::CFakeSaveData;
        CMachine machine(Program(kCode, kSavedFunctions, kSavedTables), saveData);
        machine.RunToPump();
        ASSERT_TRUE(machine.Reports().empty()) << machine.Reports().front();
        ASSERT_EQ(machine.Global(6), 1) << "saved";
        EXPECT_EQ(machine.Global(4), 37);
        EXPECT_EQ(machine.Global(0), 99);
        const std::vector<std::uint8_t> today = MemoryImage(machine.VM(), "<memory>x");
        EXPECT_EQ(today, stored);

        CWriteFile writer;
        const std::vector<std::uint8_t>& image = c.stored ? stored : today;
        writer.Write(image.data(), static_cast<int>(image.size()));
        ASSERT_TRUE(machine.VM().GetResumeManager().Store("<memory>y", writer, true));
        machine.VM().RunUntilMessagePump();
        ASSERT_TRUE(machine.Reports().empty()) << machine.Reports().front();
        EXPECT_EQ(machine.Global(10), 0) << "the load went on inside f";
        EXPECT_EQ(machine.Global(9), 1);
        EXPECT_EQ(machine.Global(7), 9) << "the argument as saved";
        EXPECT_EQ(machine.GlobalString(8), "local") << "the string local as saved";
        EXPECT_EQ(machine.Global(4), 46) << "7 below the delegate call, f's 9 and the method's 30";
        EXPECT_EQ(machine.Global(0), 5);
        EXPECT_EQ(machine.GlobalString(1), "kept");
        EXPECT_EQ(machine.Global(5), 0) << "the save call answers 0 after a load";
        EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
    }
}

} // namespace
