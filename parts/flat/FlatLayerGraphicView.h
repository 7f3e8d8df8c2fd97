#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatLayerData.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsTransformStep.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace partsengine {

class CFlatEmitterView;
class CFlatLayerView;
class CFlatProxyData;
class CFlatSpriteView;
class CPartsModelBlender;
class CSoundManager;
class CSpriteSurface;

// One graphic layer: its keys at a frame folded into the draw state, shown
// by the item the layer names: pictures (a CG or a stop motion), a nested
// time line, or an emitter's particles.
class CFlatLayerGraphicView {
public:
    CFlatLayerGraphicView(CFlatLayerView& owner, CSoundManager* soundManager, const CFlatProxyData* proxy);
    ~CFlatLayerGraphicView();
    CFlatLayerGraphicView(const CFlatLayerGraphicView&) = delete;
    CFlatLayerGraphicView& operator=(const CFlatLayerGraphicView&) = delete;

    // Classifies the layer's item: CG, stop motion, time line, emitter, in
    // that order; a name that names none of them shows nothing.
    void SetLayer(CFlatData* data, CFlatLayerData* layer);
    void Clear();

    // Shows frame (absolute) when the layer has keys there and is on;
    // otherwise hides the pictures and drops the nested view, which starts
    // over at its frame 0 when the layer shows again, and the emitter, whose
    // particles and history go with it. Pictures change only
    // when draw is set; a nested time line steps along when advanceNested
    // is set, else shows its current frame again. The state's stamp
    // (CFlatStateStamp, 0 for none) lets the layer keep what it folded.
    void Update(std::int32_t frame, bool withSound, bool advanceNested, const CPartsModelBlender& state,
                std::uint64_t stateStamp, bool draw);
    void PutIntoDrawList();
    void RefreshCG(std::string_view name);
    void RefreshSound(std::string_view name);
    // The placement histories of this layer's emitter and of those nested.
    void ForgetEmitterHistories();
    void SuspendTextures();
    void ResumeTextures();
    bool HitTest(float x, float y, bool alphaTest) const;
    bool HasPictures() const;
    void CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const;
    // The placement of this layer's item, innermost first: the keys at the
    // current frame from the last to the first, those of each enclosing
    // layer likewise, then the owning part and its owners.
    void CollectTransformChain(std::vector<SPartsTransformStep>& chain) const;

    bool HasKeyAt(std::int32_t frame) const { return !GetKeysAt(frame).empty(); }
    std::span<const CFlatKeyDataGraphic> GetKeysAt(std::int32_t frame) const;
    // Null without a key at the frame.
    const CFlatKeyDataGraphic* GetLastKeyAt(std::int32_t frame) const;
    // The last key's position at the frame; 0 without one.
    float GetKeyPositionX(std::int32_t frame) const;
    float GetKeyPositionY(std::int32_t frame) const;

    CFlatLayerView& GetOwner() const { return m_owner; }
    CFlatLayerData* GetLayer() const { return m_layer.Get(); }
    CFlatSpriteView* GetPictureView() const { return m_pictureView.get(); }
    CFlatLayerView* GetNestedView() const { return m_nestedView.get(); }
    CFlatEmitterView* GetEmitterView() const { return m_emitterView.get(); }
    bool IsPicture() const { return m_isPicture; }
    bool IsTimeLine() const { return m_isTimeLine; }
    bool IsEmitter() const { return m_isEmitter; }
    std::int32_t GetCurrentFrame() const { return m_currentFrame; }

    bool enabled = true;

private:
    // The nested view of the layer's time line, unless the time line would
    // nest itself or lie too deep.
    void CreateNestedView();
    void CreateEmitterView();
    // The keys folded into the state: kept, stamped, while the keys and
    // the state's stamp stay, so that the picture keeps what it holds too.
    const CPartsModelBlender& Fold(std::span<const CFlatKeyDataGraphic> keys, const CPartsModelBlender& state,
                                   std::uint64_t stateStamp);

    CFlatLayerView& m_owner;
    CSoundManager* m_soundManager;
    const CFlatProxyData* m_proxy;
    common::CCountedRef<CFlatData> m_data;
    common::CCountedRef<CFlatLayerData> m_layer;
    std::unique_ptr<CFlatSpriteView> m_pictureView;
    std::unique_ptr<CFlatLayerView> m_nestedView;
    std::unique_ptr<CFlatEmitterView> m_emitterView;
    bool m_isPicture = false;
    bool m_isTimeLine = false;
    bool m_isEmitter = false;
    std::int32_t m_currentFrame = -1;
    bool m_texturesSuspended = false;
    CPartsModelBlender m_folded;
    std::uint64_t m_foldedStateStamp = 0;
    const CFlatKeyDataGraphic* m_foldedKeys = nullptr;
    std::size_t m_foldedKeyCount = 0;
};

} // namespace partsengine
