#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/core/PartsSound.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatLayerData.h"

#include <cstdint>

namespace partsengine {

class CFlatProxyData;

// One sound layer: its sound starts when playback reaches a key, once,
// until playback leaves the key's frame.
class CFlatLayerSoundView {
public:
    CFlatLayerSoundView(CSoundManager* soundManager, const CFlatProxyData* proxy)
        : m_soundManager(soundManager), m_proxy(proxy)
    {
    }

    void SetLayer(CFlatData* data, CFlatLayerData* layer);
    // The layer's sound taken again: the replacement of its name while there
    // is one, else the Flat's own; none when the Flat lacks the name.
    void ResetSound();
    // A key met while the part is hidden is passed over silently.
    void Update(std::int32_t frame, bool shown);

    CFlatLayerData* GetLayer() const { return m_layer.Get(); }
    CSound* GetSound() const { return m_sound.Get(); }

    bool enabled = true;

private:
    CSoundManager* m_soundManager;
    const CFlatProxyData* m_proxy;
    common::CCountedRef<CFlatData> m_data;
    common::CCountedRef<CFlatLayerData> m_layer;
    common::CCountedRef<CSound> m_sound;
    const CFlatKeyDataSound* m_lastKey = nullptr;
};

} // namespace partsengine
