#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/graphics/GraphEngine.h"

#include <vector>

class ISurface;

namespace sealengine {

// One GPU texture made from a surface, swapped under its lock so that a
// reader on another thread never sees half a replacement.
class TextureHolder {
public:
    // A new texture of the engine from the surface, with mip-maps; the old
    // one goes. False when the engine gives no texture or cannot fill it.
    bool Create(ISurface* surface, IGraphEngine& engine);
    void Release() { m_texture.Release(); }
    // False without a texture.
    bool IsReady() const;
    ITexture* GetTexture() const { return m_texture.Get(); }

private:
    common::CInterfacePtr<ITexture> m_texture;
};

// False at the first holder whose texture is missing or not ready; null
// holders are skipped.
bool AreTexturesReady(const std::vector<TextureHolder*>& holders);

} // namespace sealengine
