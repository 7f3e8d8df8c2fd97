// Parts-state envelopes and images from outside data. The first byte picks
// the form: below 128 the bytes are the script int array itself (element 0
// the length, then the stream) and go through the envelope; otherwise they
// are an uncompressed image, wrapped in a good envelope so that the records
// behind it are reached. Its two low bits pick the reader: a single part
// (0), the whole state into the main scene (1, 3) or the filtered one into
// the system scene (2). Either way what was read into must afterwards be
// the image's whole or exactly as it was.
#include "fuzz/FuzzPageMachine.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/Projection.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "parts/widgets/WidgetViews.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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
        // Images may hold activities; without set-up the activity engine
        // finds no file, so only activities without one restore.
        partsengine::RegisterActivityEngine();
        partsengine::RegisterWidgetViews();
        engine = std::make_unique<partsengine::CGUIEngine>();
    }
    fuzzsupport::CFuzzPageMachine machine{kProgram};
    std::unique_ptr<partsengine::CGUIEngine> engine;
};

tarnvm::IVMArray* NewIntArray(tarnvm::CPageTable& table)
{
    return table.GetArrayPage(table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
}

std::vector<std::uint8_t> SceneImage(partsengine::CGUIScene& scene)
{
    fileimage::CFileImageMaker maker;
    if (!scene.Save(maker, false))
        std::abort();
    return maker.GetImage();
}

// A whole or filtered load: the scene (and for the whole state the
// script's numbers) change whole or not at all, and what loaded saves to an
// image that loads back to itself.
void LoadState(partsengine::CGUIEngine& engine, tarnvm::CPageTable& table, tarnvm::IVMArray* array, bool filtered)
{
    partsengine::CGUIScene& scene = filtered ? engine.GetSystemScene() : engine.GetMainScene();
    const auto dump = [&] {
        return filtered ? SceneImage(scene) : partsengine::MakePartsStateImage(engine, false);
    };
    const std::vector<std::uint8_t> before = dump();
    const bool loaded =
        filtered ? partsengine::LoadPartsStateFiltered(engine, array) : partsengine::LoadPartsState(engine, array);
    if (!loaded) {
        if (dump() != before)
            std::abort();
        return;
    }
    const std::vector<std::uint8_t> after = dump();
    std::vector<std::uint8_t> image = filtered ? std::vector<std::uint8_t>{40, 0, 0, 0} : after;
    if (filtered)
        image.insert(image.end(), after.begin(), after.end());
    tarnvm::IVMArray* again = NewIntArray(table);
    if (!partsengine::CompressPartsImage(image, again))
        std::abort();
    const bool back =
        filtered ? partsengine::LoadPartsStateFiltered(engine, again) : partsengine::LoadPartsState(engine, again);
    if (!back || dump() != after)
        std::abort();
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
    if ((data[0] & 3) != 0) {
        LoadState(*world.engine, table, array, (data[0] & 3) == 2);
        return 0;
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
