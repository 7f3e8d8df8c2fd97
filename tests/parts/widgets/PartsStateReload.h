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
#include <functional>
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

// The image handed to the load as the script's array would hand it over.
inline bool LoadFromArray(const std::vector<std::uint8_t>& image, const std::function<bool(tarnvm::IVMArray*)>& load)
{
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    tarnvm::IVMArray* array = machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    return partsengine::CompressPartsImage(image, array) && load(array);
}

// A whole image loaded into the frame's engine.
inline bool LoadPartsState(testsupport::CPartsFrameFixture& frame, const std::vector<std::uint8_t>& image)
{
    return LoadFromArray(image,
                         [&](tarnvm::IVMArray* array) { return partsengine::LoadPartsState(frame.Engine(), array); });
}

// A single-part image loaded into the main scene's part of that number.
inline bool LoadPartsOne(testsupport::CPartsFrameFixture& frame, const std::vector<std::uint8_t>& image, int number)
{
    return LoadFromArray(image, [&](tarnvm::IVMArray* array) {
        return partsengine::LoadScenePart(frame.Engine().GetMainScene().GetStack().GetList(), array, number);
    });
}

} // namespace widgettest
