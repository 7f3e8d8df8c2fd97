#include "foundation/common/InterfaceIds.h"
#include "foundation/host/InputServices.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/JaffaVM.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vmtest::CMachine;
using vmtest::Program;

// The profiler keys are held through the first pumps. Each query records
// whether a profile ran when the pump came.
class CHeldKeys : public IKeyState {
public:
    explicit CHeldKeys(CMachine& machine) : m_machine(machine) {}
    bool IsKeyDown(int key) override
    {
        if (key == 0xBA)
            profileOn.push_back(m_machine.VM().GetProfiler().IsOn());
        return (key == 0xBA || key == 0xBB) && m_machine.MainSystem().pumpCount <= heldPumps;
    }

    int heldPumps = 2;
    std::vector<bool> profileOn;

private:
    CMachine& m_machine;
};

struct SPumpingGame {
    explicit SPumpingGame(bool debugMode)
    {
        machine.MainSystem().debugMode = debugMode;
        // The debug information must describe the program's four functions.
        machine.MainSystem().debugFunctionCount = 4;
        machine.MainSystem().pumpsBeforeQuit = 4;
        machine.MainSystem().provided.emplace_back(IID_IKeyState, static_cast<IKeyState*>(&keys));
        machine.Run();
    }
    CMachine machine{Program(R"(
        main:
            CALLHLL "system" "Peek" void
            JUMP main
    )")};
    CHeldKeys keys{machine};
};

TEST(SystemLibraryProfilerKeys, HoldingTheKeysInDebugModeStartsAProfileAndReleasingStopsIt)
{
    SPumpingGame game(true);
    // Pumps 1 and 2 hold the keys, 3 and 4 do not; pump 5 ends the game.
    EXPECT_EQ(game.keys.profileOn, (std::vector<bool>{false, true, true, false}));
    EXPECT_FALSE(game.machine.VM().GetProfiler().IsOn());
}

TEST(SystemLibraryProfilerKeys, OutsideDebugModeTheKeysDoNothing)
{
    SPumpingGame game(false);
    EXPECT_TRUE(game.keys.profileOn.empty());
    EXPECT_FALSE(game.machine.VM().GetProfiler().IsOn());
}

} // namespace
