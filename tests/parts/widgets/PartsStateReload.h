#pragma once

#include "parts/core/GUIEngine.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/PartsFrameFixture.h"
#include "vm/tarnvm/ObjType.h"

#include <cstdint>
#include <vector>

namespace widgettest {

// The parts state of the frame's engine, after its queued messages are read
// (the state keeps the queue).
inline std::vector<std::uint8_t> SavePartsState(testsupport::CPartsFrameFixture& frame)
{
    auto& queue = const_cast<partsengine::CGUIMessageList&>(frame.Engine().GetMainScene().GetMessagesConst());
    while (queue.GetFront())
        queue.RemoveFront();
    return partsengine::MakePartsStateImage(frame.Engine(), false);
}

// The image loaded into another engine as the script's array would hand it
// over.
inline bool LoadPartsState(testsupport::CPartsFrameFixture& frame, const std::vector<std::uint8_t>& image)
{
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    tarnvm::IVMArray* array = machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    return partsengine::CompressPartsImage(image, array) && partsengine::LoadPartsState(frame.Engine(), array);
}

} // namespace widgettest
