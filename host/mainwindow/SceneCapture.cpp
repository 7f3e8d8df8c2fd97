#include "host/mainwindow/SceneCapture.h"

#include "graphics/ririduri/SpriteEngine.h"

namespace mainwindow {

bool CaptureScene(ISurface* surface)
{
    // The sprite engine builds its view first, so the surface gets the
    // scene as it stands rather than whatever was last left unbuilt.
    return CaptureSceneToSurface(surface);
}

} // namespace mainwindow
