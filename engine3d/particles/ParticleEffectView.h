#pragma once

#include "engine3d/particles/ParticleBillboardList.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/particles/ParticleSetup.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/SphereVolume.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sealengine {

class CLineListView;
class CModelResourceManager;
class CSurfaceTextureCache;
class IEffectSound;
struct SCameraOrientation;

// How one instance shows its particle effect: one emitter view per object
// of the definition, made once at set-up (perhaps on the worker), then per
// frame updated to the instance's frame, built into billboards and models,
// and drawn as one translucent draw instance after every other one. It
// also starts the effect's sound in step with the frame and, while the
// effect is edited, draws its guide lines. A view whose pictures are not on
// the card yet builds and draws nothing, and reports no failure.
class CParticleEffectView final : public CDrawInstance {
public:
    // The manager's picture cache serves the billboards; the surface
    // textures serve the models of polygon-object particles.
    CParticleEffectView(CModelResourceManager* resources, CSurfaceTextureCache* textures);
    ~CParticleEffectView() override;

    // At most limit emitter views and particles in all.
    bool Setup(const CParticleEffect& effect, std::int32_t instanceNumber,
               std::size_t limit = kMaxParticleViewElements);
    // False, the view staying not ready, while a picture or model cannot
    // go to the card yet; asked again later.
    bool PrepareTextures(IGraphEngine& engine);
    bool Update(float frame, CInstance& instance);
    // Lets the effect's running camera particle write the camera.
    bool BuildCamera(CInstance& instance, SCameraOrientation& camera);
    // The frame's billboards, models, bounding sphere, sound and edit
    // lines. frame is the instance's motion-clock frame and clockMode its
    // mode; elapsed and showSkeleton go to the models unchanged.
    bool Build(CInstance& instance, std::int32_t clockMode, const math3d::S3D& cameraPosition,
               const math3d::S3D& cameraUp, const math3d::S3D& cameraRight, const math3d::SMatrix& view,
               float elapsed, bool showSkeleton, IGraphEngine& engine, float frame);
    void Reset();

    // Pass 2 draws nothing; pass 4 the billboards first; every other pass
    // the models, then the edit lines.
    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
    bool DrawShadow(ShadowMap& map, IGraphEngine* engine) override;
    bool IsTranslucent() override { return true; }
    // The lowest float: drawn after every other translucent instance.
    float GetSortDepth() override;
    ITexture* GetTexture(bool /*main*/) override { return nullptr; }
    bool IsShadowCaster() override;
    CSphereVolume* GetSphereVolume() override { return &m_bounds; }

    // Where the sound goes: the program's sound engine unless a test
    // hands in its own.
    void SetSound(IEffectSound& sound) { m_soundOut = &sound; }
    // While muted, builds neither start the sound nor move its frame on:
    // a frame drawn only to be measured leaves it as it was.
    void MuteSound(bool muted) { m_soundMuted = muted; }
    // The start of the sound at a frame, in milliseconds at 30 frames a
    // second, saturated to the int range (NaN as 0).
    static int SoundStartMs(float frame);

    bool IsReady() const { return m_ready; }
    const std::string& GetEffectName() const { return m_effectName; }
    int GetEffectChangeCount() const { return m_effectChangeCount; }
    bool HasCameraObject() const { return m_hasCameraObject; }
    const EmitterViewList& GetEmitterViews() const { return m_emitterViews; }
    const CParticleBillboardList& GetBillboardList() const { return m_billboards; }
    const std::vector<CDrawInstance*>& GetDrawElements() const { return m_lists.elements; }
    const CLineListView* GetEditLines() const { return m_editLines.get(); }

private:
    void PlaySound(std::int32_t clockMode, float frame);
    bool BuildEditLines(CInstance& instance, IGraphEngine& engine, const math3d::S3D& cameraThirdRow, float frame);

    bool m_ready = false;
    std::string m_effectName;
    int m_effectChangeCount = -1;
    bool m_hasCameraObject = false;
    EmitterViewList m_emitterViews;
    CParticleBillboardList m_billboards;
    // The build pass's records; the elements are the draw elements.
    SParticleDrawLists m_lists;
    CSphereVolume m_bounds;
    common::CInterfacePtr<IMemory> m_sound;
    float m_lastSoundFrame;
    std::unique_ptr<CLineListView> m_editLines;
    CModelResourceManager* m_resources;
    CSurfaceTextureCache* m_textures;
    IEffectSound* m_soundOut;
    bool m_soundMuted = false;
};

} // namespace sealengine
