#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/SurfaceFactory.h"

namespace surfacefactory {

// Stateless: every answer is a new CSurface.
class CSurfaceFactory : public common::SuicideRefCounter<ISurfaceFactory> {
public:
    ISurface* Create(int width, int height, int bitsPerPixel) override;
    ISurface* CreateColorOnly(int width, int height, int bitsPerPixel) override;
    ISurface* CreateAlphaOnly(int width, int height) override;

protected:
    ~CSurfaceFactory() override = default;
};

} // namespace surfacefactory

// Replaces the program-wide factory with a new one; always true.
bool CreateSurfaceFactory();
// Gives up the program-wide factory's reference; holders of their own keep
// it alive.
void DestroySurfaceFactory();
// The program-wide factory with a reference added (the caller releases it),
// or null when there is none.
ISurfaceFactory* GetSurfaceFactory();
