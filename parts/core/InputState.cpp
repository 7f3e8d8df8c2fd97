/*
 * Reads the pointer through the main system's input engine, testing for a null or unready engine
 * first, so the result of FindInputEngine can be passed on unchecked.
 */
#include "parts/core/InputState.h"

#include "foundation/host/InputServices.h"
#include "parts/core/FrameServices.h"
#include "parts/core/ViewMetrics.h"

namespace partsengine {

IInputEngine* FindInputEngine()
{
    return CFrameServices::GetInputEngine();
}

SCursorState ReadCursorState(IInputEngine* engine)
{
    SCursorState cursor;
    if (!engine || !engine->IsReady())
        return cursor;
    cursor.ready = true;
    int x = 0;
    int y = 0;
    // On failure ready stays true while valid is false.
    cursor.valid = engine->GetCursorPos(&x, &y);
    cursor.x = x;
    cursor.y = y;
    const float scale = GetWindowScale();
    cursor.viewX = WindowToViewInt(x, scale);
    cursor.viewY = WindowToViewInt(y, scale);
    return cursor;
}

bool IsReleaseAtPointer(IInputEngine* engine)
{
    return engine && engine->IsReady() && engine->IsWindowActive();
}

} // namespace partsengine
