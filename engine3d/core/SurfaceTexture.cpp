/*
 * Building drops the held texture before asking for a new one, so with a null engine the holder
 * ends up empty and unbuilt.
 */
#include "engine3d/core/SurfaceTexture.h"

namespace sealengine {

bool CSurfaceTexture::Build(IGraphEngine* engine, ISurface* surface)
{
    m_texture.Reset(engine ? engine->CreateTexture() : nullptr);
    ITexture* texture = m_texture.Get();
    return texture && texture->Create(surface, true);
}

bool CSurfaceTexture::IsBuilt() const
{
    ITexture* texture = m_texture.Get();
    return texture && texture->IsCreated();
}

} // namespace sealengine
