#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatLayerData.h"

#include <cstdint>

namespace partsengine {

// One script layer: the key at a frame fires once while playback stays on
// it, asking to jump or to stop.
class CFlatLayerScriptView {
public:
    void SetLayer(CFlatData* data, CFlatLayerData* layer);

    // What the key at the frame asks: true with jumpFrame set (not -1) for
    // a jump, else with stop for a stop; false when nothing fires.
    bool Process(std::int32_t frame, std::int32_t& jumpFrame, bool& stop);

    CFlatLayerData* GetLayer() const { return m_layer.Get(); }

    bool enabled = true;

private:
    common::CCountedRef<CFlatData> m_data;
    common::CCountedRef<CFlatLayerData> m_layer;
    const CFlatKeyDataScript* m_lastKey = nullptr;
};

} // namespace partsengine
