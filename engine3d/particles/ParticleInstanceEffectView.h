#pragma once

#include "engine3d/particles/EffectSound.h"
#include "engine3d/particles/ParticleEffectView.h"
#include "engine3d/scene/InstanceEffectView.h"

namespace sealengine {

// The particle effect view as an instance view shows it: every step goes to
// the one CParticleEffectView it owns, the frame record spread into the
// view's arguments. A frame that must stay silent builds with the view's
// sound muted.
class CParticleInstanceEffectView final : public IInstanceEffectView {
public:
    CParticleInstanceEffectView(CModelResourceManager* resources, CSurfaceTextureCache* textures,
                                IEffectSound& sound = GetProgramEffectSound());

    // The layers' factory: views that play through the program's sound
    // engine.
    static std::unique_ptr<IInstanceEffectView> Make(CSurfaceTextureCache* textures,
                                                     CModelResourceManager* resources);

    bool Setup(const std::shared_ptr<CParticleEffect>& effect, int instanceNumber) override;
    bool PrepareTextures(IGraphEngine& engine) override;
    bool BuildCamera(CInstance& instance, SCameraOrientation& camera) override;
    bool Update(float frame, CInstance& instance) override;
    bool Build(CInstance& instance, std::int32_t playMode, const SViewFrame& frame, const SDisplaySettings& display,
               IGraphEngine& engine) override;

    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& map, IGraphEngine* engine) override;
    bool IsTranslucent() override;
    float GetSortDepth() override;
    ITexture* GetTexture(bool main) override;
    bool IsShadowCaster() override;
    CSphereVolume* GetSphereVolume() override;

    const CParticleEffectView& GetView() const { return m_view; }

private:
    CParticleEffectView m_view;
};

} // namespace sealengine
