/*
 * Captures the scene into a full-size surface, scales that to the requested width, encodes the
 * result and writes it to disk. Each step needs the one before, and a failure ahead of the last
 * step answers false with no file touched. Counted objects sit in SHeld, so the early returns
 * release what was acquired up to then.
 */
#include "parts/script/PartsThumbnail.h"

#include "foundation/common/Memory.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/encodecg/EncodeCG.h"
#include "parts/core/ViewMetrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

namespace {

// "グラフィックライブラリの初期化に失敗しました"
constexpr const char* kNoGraphics = "\x83\x4F\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4E\x83\x89\x83\x43\x83\x75\x83\x89"
                                    "\x83\x8A\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC"
                                    "\x82\xB5\x82\xBD";

// Releases a counted object on every way out.
template <class T>
struct SHeld {
    T* object = nullptr;
    // Null is allowed, so a result can be put in the holder first and tested afterwards.
    ~SHeld()
    {
        if (object)
            object->Release();
    }
};

bool IsRooted(const std::string& name)
{
    // A colon in second place counts as rooted too: C:\a.qnt and \a.qnt are used as given, while
    // pics\a.qnt and an empty name are not rooted.
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
}

// The screen shrunk into a new surface of the width.
ISurface* ShrunkScreen(IGraph& graph, int width)
{
    const SViewSize screen = GetViewSize();
    if (screen.width < 1 || screen.height < 1)
        return nullptr;
    SHeld<ISurfaceFactory> factory{GetSurfaceFactory()};
    if (!factory.object)
        return nullptr;
    // On a 1280 by 720 screen, a width of 200 gives a height of 200 * 720 / 1280 = 112, rounded
    // down; a width of 0 becomes 1, whose height of 0 is raised to 1.
    const int w = std::max(width, 1);
    // The product of a wide thumbnail and a tall screen passes 32 bits.
    const std::int64_t h = std::clamp<std::int64_t>(std::int64_t(w) * screen.height / screen.width, 1, INT_MAX);
    // Asked before the screen is captured: the factory would refuse the
    // thumbnail silently, after the capture.
    if (!graphics::AcceptSurfaceSize(w, h, "thumbnail"))
        return nullptr;
    SHeld<ISurface> capture{factory.object->Create(screen.width, screen.height, 32)};
    if (!capture.object || !CaptureSceneToSurface(capture.object))
        return nullptr;
    // A bare pointer, since its reference passes to the caller, which must release it; the capture
    // and the factory are released on return.
    ISurface* shrunk = factory.object->Create(w, static_cast<int>(h), 32);
    if (!shrunk)
        return nullptr;
    graph.AreaScale(shrunk, 0, 0, w, static_cast<int>(h), capture.object, 0, 0, screen.width, screen.height);
    return shrunk;
}

} // namespace

bool SaveThumbnail(const std::string& fileName, int width)
{
    IGraph* graph = graph::GetGraph();
    if (!graph)
        return usernotice::Error(kNoGraphics);
    SHeld<ISurface> picture{ShrunkScreen(*graph, width)};
    if (!picture.object)
        return false;
    SHeld<IEncodeCG> encoder{CreateCGEncoder(CLSID_EncodeQNT)};
    // Without an encoder this stays null, so the one test below covers both a failed creation and
    // a failed encoding.
    SHeld<IMemory> file{encoder.object ? encoder.object->Encode(picture.object, 0) : nullptr};
    if (!file.object)
        return false;
    const std::string path = IsRooted(fileName) ? fileName : AddBackslash(host::GetStartFolder()) + fileName;
    return WriteWholeFile(path, file.object->GetBuffer(), file.object->GetSize());
}

} // namespace partsengine
