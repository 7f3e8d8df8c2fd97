#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"

namespace sealengine {

// The GPU texture made from one surface; empty until built.
class CSurfaceTexture {
public:
    // A new texture of the engine, filled from the surface with mip-maps.
    // Main thread only, as every GPU upload.
    bool Build(IGraphEngine* engine, ISurface* surface);
    bool IsBuilt() const;
    common::CInterfacePtr<ITexture>& GetTexture() { return m_texture; }

private:
    common::CInterfacePtr<ITexture> m_texture;
};

} // namespace sealengine
