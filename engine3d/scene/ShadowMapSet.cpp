/*
 * Owns the shadow map and hands it the frame's camera and light. Prepare has to run before each
 * fit, since a map fits to its own copy of the view.
 */
#include "engine3d/scene/ShadowMapSet.h"

namespace sealengine {

bool ShadowMapSet::Create(IGraphEngine& engine, int sizeLevel)
{
    // The old map is freed before the new one is made, so both never exist together.
    m_maps.clear();
    auto map = std::make_unique<ShadowMap>(engine);
    if (!map->Create(sizeLevel))
        return false;
    m_maps.push_back(std::move(map));
    m_sizeLevel = sizeLevel;
    return true;
}

void ShadowMapSet::Release()
{
    m_maps.clear();
    m_sizeLevel = 1;
}

void ShadowMapSet::Prepare(std::size_t index)
{
    ShadowMap* map = GetMap(index);
    if (!map)
        return;
    map->view = view;
    // A light of length 0 stays as it is.
    math3d::Normalize(map->view.lightDirection, view.lightDirection);
}

math3d::SMatrix ShadowMapSet::GetShadowMatrix() const
{
    if (!m_maps.empty())
        return m_maps.front()->GetShadowMatrix();
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    return identity;
}

} // namespace sealengine
