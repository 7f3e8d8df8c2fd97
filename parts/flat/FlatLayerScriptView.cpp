/*
 * Turns the script key at the current frame into a single request, a jump or else a stop, and
 * remembers that key so that staying on it asks nothing more.
 */
#include "parts/flat/FlatLayerScriptView.h"

#include "parts/flat/FlatFormat.h"

namespace partsengine {

void CFlatLayerScriptView::SetLayer(CFlatData* data, CFlatLayerData* layer)
{
    m_data.Reset(data);
    m_layer.Reset(layer);
    m_lastKey = nullptr;
}

bool CFlatLayerScriptView::Process(std::int32_t frame, std::int32_t& jumpFrame, bool& stop)
{
    jumpFrame = -1;
    stop = false;
    if (!m_data || !m_layer || !enabled || m_layer->GetKind() != flatformat::kLayerScript)
        return false;
    const CFlatKeyDataScript* key = m_layer->GetScriptKey(frame);
    if (key == m_lastKey)
        return false;
    // Stored even when null, so a key that playback leaves and later reaches again fires again.
    m_lastKey = key;
    if (!key)
        return false;
    if (key->jumpFrame != -1) {
        jumpFrame = key->jumpFrame;
        return true;
    }
    stop = key->stop;
    return stop;
}

} // namespace partsengine
