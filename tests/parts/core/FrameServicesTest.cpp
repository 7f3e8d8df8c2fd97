// A frame's update looks the main system's services up once and holds them
// only while it runs: one made inside it keeps them, and after it every ask
// goes to the main system again.
#include "foundation/common/InterfaceIds.h"
#include "parts/core/FrameServices.h"
#include "parts/core/InputState.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameServices, AFrameHoldsWhatItLookedUpUntilItEnds)
{
    testsupport::CFakeMainSystem system;
    testsupport::CFakeInputEngine input{system};
    {
        const partsengine::CFrameServices frame;
        const int asked = system.CountQueries(IID_IInputEngine);
        system.hidden.push_back(IID_IInputEngine);
        EXPECT_EQ(partsengine::FindInputEngine(), &input);
        {
            const partsengine::CFrameServices inner;
            EXPECT_EQ(partsengine::FindInputEngine(), &input) << "the outer frame's";
        }
        EXPECT_EQ(partsengine::FindInputEngine(), &input) << "after an inner frame's end";
        EXPECT_EQ(system.CountQueries(IID_IInputEngine), asked);
    }
    EXPECT_EQ(partsengine::FindInputEngine(), nullptr) << "asked again after the frame";
}

} // namespace
