/*
 * Keeps one sound ready for a layer and starts it when the key at the frame changes to another
 * key.
 */
#include "parts/flat/FlatLayerSoundView.h"

#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatProxyData.h"

namespace partsengine {

void CFlatLayerSoundView::SetLayer(CFlatData* data, CFlatLayerData* layer)
{
    m_data.Reset(data);
    m_layer.Reset(layer);
    m_lastKey = nullptr;
    ResetSound();
}

void CFlatLayerSoundView::ResetSound()
{
    m_sound.Reset();
    if (!m_data || !m_layer)
        return;
    const std::string& name = m_layer->GetItemName();
    IMemory* bytes = m_data->GetSound(name);
    if (!bytes)
        return;
    // The replacement is looked up only once the Flat is known to hold the name, so it cannot
    // supply a sound the Flat lacks.
    if (CSound* replacement = m_proxy ? m_proxy->GetSound(name) : nullptr) {
        m_sound.Reset(replacement);
        return;
    }
    // The bytes belong to the Flat, which this view holds.
    m_sound = common::CCountedRef<CSound>::Attach(
        new CSound(kFlatSoundNumber, std::string(), bytes->GetBuffer(), bytes->GetSize()));
}

void CFlatLayerSoundView::Update(std::int32_t frame, bool shown)
{
    if (!m_data || !m_layer || !m_soundManager || !enabled)
        return;
    const CFlatKeyDataSound* key =
        m_layer->GetKind() == flatformat::kLayerSound ? m_layer->GetSoundKey(frame) : nullptr;
    if (key == m_lastKey)
        return;
    // Recorded before the shown test, so a key met while hidden does not start late if the part
    // appears during that same key.
    m_lastKey = key;
    if (key && m_sound && shown)
        m_sound->Play();
}

} // namespace partsengine
