#include "host/mainwindow/SceneCapture.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/host/MainSystem.h"

namespace mainwindow {

bool CaptureScene(ISurface* surface)
{
    auto* engine = surface ? host::QueryMainSystem<IGraphEngine>(IID_IGraphEngine) : nullptr;
    if (!engine)
        return false;
    const bool captured = engine->CreateIfNeeded() && engine->CaptureFrame(surface);
    engine->Release();
    return captured;
}

} // namespace mainwindow
