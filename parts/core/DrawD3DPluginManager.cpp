/*
 * Routes plug-in requests to the layer sprites of the scene last set, looking each sprite up anew
 * and keeping no record of attachments.
 */
#include "parts/core/DrawD3DPluginManager.h"

#include "parts/sprites/3DLayerSprite.h"

namespace partsengine {

bool CDrawD3DPluginManager::AddPlugin(int partNumber, IDrawD3DPlugin* plugin)
{
    if (!m_scene || !m_scene->HasPart(partNumber))
        return false;
    C3DLayerSprite* layer = m_scene->Get3DLayerSprite(partNumber);
    // A part that exists but shows no 3-D layer in state 1 answers true, although nothing is
    // attached.
    return !layer || layer->SetDrawPlugin(plugin);
}

bool CDrawD3DPluginManager::RemovePlugin(int partNumber)
{
    if (!m_scene || !m_scene->HasPart(partNumber))
        return false;
    C3DLayerSprite* layer = m_scene->Get3DLayerSprite(partNumber);
    return !layer || layer->ReleaseDrawPlugin();
}

bool CDrawD3DPluginManager::DetachPluginEverywhere(IDrawD3DPlugin* plugin)
{
    if (!m_scene)
        return false;
    for (const int number : m_scene->GetPartNumbers()) {
        C3DLayerSprite* layer = m_scene->Get3DLayerSprite(number);
        if (layer && layer->DetachDrawPlugin(plugin))
            return true;
    }
    return false;
}

} // namespace partsengine
