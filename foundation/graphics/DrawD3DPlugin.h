#pragma once

#include "foundation/common/Interface.h"

// What a sprite that shows a 3-D layer draws through instead of its
// quadrilateral. The parts engine makes these for its 3-D layers.
class IDrawD3DPlugin : public IInterface {
public:
    // True when the layer's resources are ready.
    virtual bool Build() = 0;
    // Draws the layer into the current render target.
    virtual bool Draw() = 0;

protected:
    ~IDrawD3DPlugin() = default;
};
