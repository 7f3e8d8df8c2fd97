// Parts-state envelopes and single-part images from outside data. The first
// byte picks the form: below 128 the bytes are the script int array itself
// (element 0 the length, then the stream) and go through the envelope;
// otherwise they are an uncompressed single-part image, wrapped in a good
// envelope so that the records behind it are reached. Either way the part
// must afterwards be the image's whole or exactly as it was.
#include "fuzz/FuzzPageMachine.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/Projection.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kProgram = "version 12\ncode {\n RETURN\n}\n";

struct SWorld {
    SWorld()
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
        usernotice::SetNoBoxes(true);
    }
    fuzzsupport::CFuzzPageMachine machine{kProgram};
};

tarnvm::IVMArray* NewIntArray(tarnvm::CPageTable& table)
{
    return table.GetArrayPage(table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SWorld world;
    if (size < 1 || size > 1 << 16)
        return 0;
    tarnvm::CPageTable table;
    table.SetMachine(&world.machine);
    partsengine::CGUIMessageList messages;
    partsengine::CLLPartsFactory factory;
    partsengine::CGUIControllerStack stack(&messages, &factory);
    partsengine::CGUIComponentList& list = stack.GetList();
    tarnvm::IVMArray* array = NewIntArray(table);
    if (data[0] < 128) {
        const std::size_t count = (size - 1) / 4;
        if (!array->Alloc(int(count)))
            std::abort();
        for (std::size_t i = 0; i < count; ++i) {
            std::int32_t word = 0;
            std::memcpy(&word, data + 1 + i * 4, 4);
            array->SetInt(int(i), word);
        }
    } else if (!partsengine::CompressPartsImage(std::vector<std::uint8_t>(data + 1, data + size), array)) {
        std::abort();
    }
    const std::vector<std::uint8_t> before = partsengine::MakeScenePartImage(*list.GetComponent(3));
    if (partsengine::LoadScenePart(list, array, 3)) {
        // What loaded saves and loads back to the same image.
        const std::vector<std::uint8_t> loaded = partsengine::MakeScenePartImage(*list.GetComponent(3));
        tarnvm::IVMArray* again = NewIntArray(table);
        if (!partsengine::CompressPartsImage(loaded, again) || !partsengine::LoadScenePart(list, again, 4) ||
            partsengine::MakeScenePartImage(*list.GetComponent(4)) != loaded)
            std::abort();
    } else if (partsengine::MakeScenePartImage(*list.GetComponent(3)) != before) {
        std::abort();
    }
    return 0;
}
