// A small picture of the current screen, written as a QNT file.
#include "parts/core/GUIScene.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "images/decodecg/DecodeCGInterface.h"
#include "images/encodecg/EncodeCG.h"
#include "parts/core/PartsTexts.h"
#include "parts/core/ViewMetrics.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>

namespace partsengine {

namespace {

// Encodes the surface into a memory block and writes that block in one go. The encoder is released
// before the result is checked, so a failed encode leaks nothing; false means that the encoder,
// the encoding or the write failed.
bool WriteQNT(const std::string& fileName, ISurface* surface)
{
    IEncodeCG* encoder = CreateCGEncoder(CLSID_EncodeQNT);
    if (!encoder)
        return false;
    IMemory* data = encoder->Encode(surface, 0);
    encoder->Release();
    if (!data)
        return false;
    const bool written = WriteWholeFile(fileName, data->GetBuffer(), data->GetSize());
    data->Release();
    return written;
}

} // namespace

bool CGUIScene::CaptureThumbnail(const std::string& fileName, int width)
{
    IGraph* graph = graph::GetGraph();
    if (!graph)
        return usernotice::Error(texts::kGraphicsFailed);
    // Without a window there is nothing to capture and no height to keep
    // the window's shape by: nothing is written.
    const SViewSize view = GetViewSize();
    if (view.width <= 0 || view.height <= 0)
        return false;
    // A width of 0 or less becomes 1.
    width = std::max(width, 1);
    // Keeps the view's shape, rounding down: width 200 for a 1280 by 720 view gives 144000 / 1280
    // = 112. The product is taken in 64 bits so that it cannot overflow int, and a very flat view
    // still gets one row.
    const std::int64_t height = std::max<std::int64_t>(std::int64_t(width) * view.height / view.width, 1);
    // Checked while the height is still 64 bits wide, before the casts to int below.
    if (!graphics::AcceptSurfaceSize(width, height, "thumbnail"))
        return false;
    CSpriteSurface screen;
    if (!screen.CaptureScreen())
        return false;
    ISurface* captured = screen.GetSurface();
    CSpriteSurface small;
    if (!captured || !small.CreateColorSurface(width, int(height)))
        return false;
    ISurface* target = small.GetSurface();
    // Scales the whole captured picture, at its own size, onto the whole target.
    graph->Stretch(target, 0, 0, width, int(height), captured, 0.0f, 0.0f, float(captured->GetWidth()),
                   float(captured->GetHeight()));
    return WriteQNT(fileName, target);
}

} // namespace partsengine
