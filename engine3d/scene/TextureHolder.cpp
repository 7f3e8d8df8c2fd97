/*
 * Makes a texture from a surface, keeps it in a holder and tells whether one or several holders
 * are ready for use.
 */
#include "engine3d/scene/TextureHolder.h"

namespace sealengine {

bool TextureHolder::Create(ISurface* surface, IGraphEngine& engine)
{
    ITexture* texture = engine.CreateTexture();
    if (!texture)
        return false;
    // The swap comes before the fill, so a failed fill leaves the new texture held, not the old
    // one.
    m_texture.Reset(texture);
    return texture->Create(surface, true);
}

bool TextureHolder::IsReady() const
{
    ITexture* texture = m_texture.Get();
    return texture && texture->IsCreated();
}

bool AreTexturesReady(const std::vector<TextureHolder*>& holders)
{
    // An empty list counts as ready.
    for (const TextureHolder* holder : holders)
        if (holder && !holder->IsReady())
            return false;
    return true;
}

} // namespace sealengine
