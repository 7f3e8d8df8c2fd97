// The parts engine's life in a running game: made with the components,
// started in the second set-up phase, reset by its finaliser at the end of
// the run and destroyed with the components, again after a reload.
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CGameProcess;
using hosttest::LinesStartingWith;

TEST(PartsEngineGame, TheEngineLivesOneRunAtATimeAcrossAReload)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    testsupport::SScriptProgram program;
    // Every run lets the messages through once, then asks for a reload.
    program.code = R"(
        main:
            CALLHLL "system" "Peek" void
            CALLHLL "system" "Reset" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {}));
    bool reloaded = false;
    for (int i = 0; i < 300 && !reloaded; ++i) {
        reloaded = game.WaitForOutput("mainsystem: reload", 100) &&
                   LinesStartingWith(game.Output(), "partsengine: initialised").size() >= 2;
        if (!reloaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(reloaded) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);

    const std::vector<std::string> steps = LinesStartingWith(game.Output(), "partsengine: ");
    const std::vector<std::string> order = {"partsengine: created", "partsengine: initialised",
                                            "partsengine: finalised", "partsengine: destroyed"};
    ASSERT_GE(steps.size(), 2 * order.size()) << game.Output();
    EXPECT_EQ(steps.size() % order.size(), 0u) << game.Output();
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], order[i % order.size()]) << i;
}

} // namespace
