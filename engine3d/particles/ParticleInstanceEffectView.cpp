/*
 * Adapts one owned particle effect view to the interface of instance effect views. Results come
 * back from that view unchanged, and no state is kept beside it. Only construction, Setup and
 * Build add something: a sound output, a null check, and the muting and unpacking of the frame
 * record.
 */
#include "engine3d/particles/ParticleInstanceEffectView.h"

#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/DisplaySettings.h"
#include "engine3d/scene/Instance.h"

namespace sealengine {

CParticleInstanceEffectView::CParticleInstanceEffectView(CModelResourceManager* resources,
                                                         CSurfaceTextureCache* textures, IEffectSound& sound)
    : m_view(resources, textures)
{
    m_view.SetSound(sound);
}

// The factory takes the textures first and the constructor the resources first, hence the swapped
// arguments.
std::unique_ptr<IInstanceEffectView> CParticleInstanceEffectView::Make(CSurfaceTextureCache* textures,
                                                                       CModelResourceManager* resources)
{
    return std::make_unique<CParticleInstanceEffectView>(resources, textures);
}

bool CParticleInstanceEffectView::Setup(const std::shared_ptr<CParticleEffect>& effect, int instanceNumber)
{
    // A null effect answers false before it is dereferenced and leaves the view as it was.
    return effect && m_view.Setup(*effect, instanceNumber);
}

bool CParticleInstanceEffectView::PrepareTextures(IGraphEngine& engine)
{
    return m_view.PrepareTextures(engine);
}

bool CParticleInstanceEffectView::BuildCamera(CInstance& instance, SCameraOrientation& camera)
{
    return m_view.BuildCamera(instance, camera);
}

bool CParticleInstanceEffectView::Update(float frame, CInstance& instance)
{
    return m_view.Update(frame, instance);
}

bool CParticleInstanceEffectView::Build(CInstance& instance, std::int32_t playMode, const SViewFrame& frame,
                                        const SDisplaySettings& display, IGraphEngine& engine)
{
    // Set on every build, before the view builds, so that a silent frame does not leave the next
    // one muted.
    m_view.MuteSound(!frame.playsSounds);
    // The frame built is the one on the instance's motion clock at this call, not the one last
    // passed to Update.
    return m_view.Build(instance, playMode, frame.cameraPosition, frame.up, frame.right, frame.view,
                        static_cast<float>(frame.elapsed), display.showSkeleton, engine,
                        instance.GetMotionClock().frame);
}

bool CParticleInstanceEffectView::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    return m_view.Draw(pass, render, engine);
}

bool CParticleInstanceEffectView::DrawShadow(ShadowMap& map, IGraphEngine* engine)
{
    return m_view.DrawShadow(map, engine);
}

bool CParticleInstanceEffectView::IsTranslucent()
{
    return m_view.IsTranslucent();
}

float CParticleInstanceEffectView::GetSortDepth()
{
    return m_view.GetSortDepth();
}

ITexture* CParticleInstanceEffectView::GetTexture(bool main)
{
    return m_view.GetTexture(main);
}

bool CParticleInstanceEffectView::IsShadowCaster()
{
    return m_view.IsShadowCaster();
}

CSphereVolume* CParticleInstanceEffectView::GetSphereVolume()
{
    return m_view.GetSphereVolume();
}

} // namespace sealengine
