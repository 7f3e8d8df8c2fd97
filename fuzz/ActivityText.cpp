// Activity files from outside data: the bytes (after a first byte whose low
// bit asks for the parts hidden in the editor) are read as an activity into
// a fresh scene. A read that fails must leave the scene without a new part;
// one that succeeds is written back, and that text must read again and
// write the same text once more (where its names and strings can be read
// back as written).
#include "data/mainexfile/MainEXFile.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/core/Projection.h"
#include "parts/flat/activity/ActivityData.h"
#include "platform/ShiftJIS.h"
#include "platform/Headless.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SWorld {
    SWorld()
    {
        CreateMainEXFile();
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
    }
    partsengine::CLLPartsFactory factory;
};

std::vector<int> Numbers(partsengine::CGUIScene& scene)
{
    std::vector<int> numbers;
    scene.GetStack().GetList().CollectNumbers(numbers);
    return numbers;
}

// Whether every name can be found again by a path: no double quote, no
// backslash, no lead byte at its end.
bool HasPlainNames(const partsengine::CActivityData& activity)
{
    for (const auto& [name, number] : activity.GetPartNames()) {
        if (name.find_first_of("\"\\") != std::string::npos)
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (IsShiftJISLeadByte(static_cast<unsigned char>(name[i])) && ++i == name.size())
                return false;
        }
    }
    return true;
}

// Whether the text reads back as written: its only control bytes are tabs
// and CR LF line ends (a raw CR inside a string would end the line).
bool IsCleanText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c < 0x20 && c != '\t')
            return false;
    }
    return true;
}

// Reads the text into a fresh scene and writes it back; "" when the read
// fails.
std::string ReadAndWrite(SWorld& world, const std::string& text)
{
    partsengine::CGUIScene scene(&world.factory);
    partsengine::CActivityData activity;
    std::string out;
    if (!activity.ReadEX(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &scene, true) ||
        !activity.WriteEXText(out, &scene))
        return "";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error boxes are recorded rather than shown or logged.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SWorld world;
    platform::CHeadlessUi::Instance().Reset();
    if (size < 1 || size > 1 << 16)
        return 0;
    partsengine::CGUIScene scene(&world.factory);
    // The first part of a scene makes its base layer's parts.
    scene.CreatePart(1);
    const std::vector<int> before = Numbers(scene);
    partsengine::CActivityData activity;
    if (!activity.ReadEX(data + 1, size - 1, &scene, (data[0] & 1) != 0)) {
        // The reader leaves what it made; the registry deletes it by the
        // activity's names, so every new part must be named.
        std::vector<int> values;
        activity.RemovePartsFromScene(&scene, values);
        if (Numbers(scene) != before)
            std::abort();
        return 0;
    }
    std::string first;
    if (!activity.WriteEXText(first, &scene))
        std::abort();
    const std::string second = ReadAndWrite(world, first);
    // An activity without parts writes "アクティビティ" as an empty node,
    // which EX text does not read.
    if (activity.GetPartNameCount() > 0 && HasPlainNames(activity) && IsCleanText(first) && second != first)
        std::abort();
    if (!second.empty() && IsCleanText(second) && ReadAndWrite(world, second) != second)
        std::abort();
    return 0;
}
