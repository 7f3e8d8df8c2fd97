#pragma once

#include "foundation/common/Interface.h"

class IGraphEngine;

// A screen transition: the old picture (the second target) blends into the
// new one (the first target) as the script moves the progress from 0.0 to
// 1.0. The transition never counts time itself.
//
// Order of use: Prepare, Begin, then each frame SetProgress, draw the old
// picture between BeginSecondTarget and EndSecondTarget, the new one between
// BeginFirstTarget and EndFirstTarget, then Draw; End when done.
class IViewTransition : public IInterface {
public:
    // Makes both render targets of width x height at the anti-aliasing
    // level option; the same size and option keep the targets.
    virtual bool Prepare(IGraphEngine* engine, int width, int height, int option) = 0;
    // Starts the effect of type 1 to 60; false while one runs, before a
    // successful Prepare, and for types without an effect.
    virtual bool Begin(int type) = 0;
    virtual bool End() = 0;
    virtual bool BeginFirstTarget(IGraphEngine* engine) = 0;
    virtual bool EndFirstTarget() = 0;
    virtual bool BeginSecondTarget(IGraphEngine* engine) = 0;
    virtual bool EndSecondTarget() = 0;
    // Clears the back buffer to opaque black and composes both targets.
    virtual bool Draw(IGraphEngine* engine) = 0;
    virtual bool IsRunning() = 0;
    virtual void SetProgress(float progress) = 0;

protected:
    ~IViewTransition() = default;
};

namespace viewtrans {

// A new transition object with one reference for the caller.
IViewTransition* CreateViewTransition();

} // namespace viewtrans
