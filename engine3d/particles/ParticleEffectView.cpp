/*
 * Turns an effect into something a scene can draw, with one emitter view for each object of the
 * effect. Setup creates these views and PrepareTextures then sets the ready flag; before that
 * Update, BuildCamera, Build and Draw succeed without doing anything. Build gathers the particles
 * into a billboard list and a list of draw elements, sorts them, and renews the bounds, the sound
 * and the edit lines. Draw and DrawShadow use only what the last Build left. The effect is fetched
 * from the instance on each call, and Update, BuildCamera and Build fail once ready if it is gone.
 */
#include "engine3d/particles/ParticleEffectView.h"

#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/particles/EffectEditLines.h"
#include "engine3d/particles/EffectSound.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/particles/SaturatedTrunc.h"
#include "engine3d/scene/FloatOrder.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/LineListView.h"

#include <algorithm>
#include <limits>

namespace sealengine {
namespace {

// As the previous frame this exceeds any real frame, so the first build counts as a jump back and
// starts the sound.
constexpr float kNoSoundFrame = std::numeric_limits<float>::max();
// The set of channels effect sounds play on, and how soon the same sound
// may start again on it.
constexpr int kEffectSoundNumber = 4;
constexpr int kSoundRestartMs = 200;
constexpr float kMillisecondsPerFrame = 33.333332f;

} // namespace

CParticleEffectView::CParticleEffectView(CModelResourceManager* resources, CSurfaceTextureCache* textures)
    : m_lastSoundFrame(kNoSoundFrame), m_resources(resources), m_textures(textures),
      m_soundOut(&GetProgramEffectSound())
{
}

CParticleEffectView::~CParticleEffectView() = default;

void CParticleEffectView::Reset()
{
    m_sound.Release();
    m_lastSoundFrame = kNoSoundFrame;
    m_bounds = CSphereVolume();
    m_editLines.reset();
    m_effectName.clear();
    // The lists point into the particles.
    m_billboards.Release();
    m_lists.billboards.clear();
    m_lists.elements.clear();
    m_emitterViews.clear();
    // Keeps the view idle until PrepareTextures has run for the next set of particles.
    m_ready = false;
}

bool CParticleEffectView::Setup(const CParticleEffect& effect, std::int32_t instanceNumber, std::size_t limit)
{
    Reset();
    SParticleSetup setup;
    setup.limit = limit;
    setup.effect = &effect;
    setup.instanceNumber = instanceNumber;
    setup.resources = m_resources;
    // Without a resource manager the particles get no texture cache; the surface cache is passed
    // on separately.
    setup.textures = m_resources ? m_resources->GetTextureCache() : nullptr;
    setup.surfaces = m_textures;
    m_emitterViews.reserve(static_cast<std::size_t>(effect.GetObjectCount()));
    for (int i = 0; i < effect.GetObjectCount(); ++i) {
        auto view = std::make_unique<CParticleEmitterView>();
        // The index ties view i to object i, folders included, and Build later uses it to ask for
        // visibility. A failure part way leaves the earlier views in place, but with the ready
        // flag still false they are not drawn.
        if (!view->Setup(i, setup))
            return false;
        m_emitterViews.push_back(std::move(view));
    }
    m_sound = effect.GetSound();
    m_effectName = effect.GetName();
    m_effectChangeCount = effect.GetChangeCount();
    // Remembered so that BuildCamera can return before updating any emitter when the effect has no
    // camera object.
    m_hasCameraObject = std::any_of(effect.GetObjects().begin(), effect.GetObjects().end(),
                                    [](const CParticleEffectObject& o) { return o.kind == kObjectCamera; });
    return true;
}

bool CParticleEffectView::PrepareTextures(IGraphEngine& engine)
{
    for (const auto& view : m_emitterViews) {
        if (!view->ForEachParticle([&engine](CParticle& particle) { return particle.PrepareTextures(engine); }))
            return false;
    }
    // Reached only when every particle has succeeded. An effect without objects is ready as well.
    m_ready = true;
    return true;
}

bool CParticleEffectView::Update(float frame, CInstance& instance)
{
    if (!m_ready)
        return true;
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    if (!effect)
        return false;
    for (const auto& view : m_emitterViews)
        view->Update(frame, instance, *effect, {});
    return true;
}

bool CParticleEffectView::BuildCamera(CInstance& instance, SCameraOrientation& camera)
{
    if (!m_ready)
        return true;
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    if (!effect)
        return false;
    if (!m_hasCameraObject)
        return true;
    const float frame = instance.GetMotionClock().frame;
    // The emitters are first brought to the clock's frame, so that the search below does not pick
    // a particle from an earlier state.
    for (const auto& view : m_emitterViews)
        view->Update(frame, instance, *effect, {});
    SCameraSearch search;
    for (const auto& view : m_emitterViews)
        view->FindCamera(frame, search);
    // Finding no camera particle is not an error; the caller's camera stays as it was.
    return search.particle ? search.particle->BuildCamera(instance, m_emitterViews, camera) : true;
}

bool CParticleEffectView::Build(CInstance& instance, std::int32_t clockMode, const math3d::S3D& cameraPosition,
                                const math3d::S3D& cameraUp, const math3d::S3D& cameraRight,
                                const math3d::SMatrix& view, float elapsed, bool showSkeleton, IGraphEngine& engine,
                                float frame)
{
    if (!m_ready)
        return true;
    SParticleDrawContext context;
    context.instance = &instance;
    context.topLevel = &m_emitterViews;
    context.cameraPosition = cameraPosition;
    context.cameraUp = cameraUp;
    context.cameraRight = cameraRight;
    const math3d::S3D& u = cameraUp;
    const math3d::S3D& r = cameraRight;
    // The viewing axis is the normalized cross product of up and right, in that order: up (0, 1,
    // 0) and right (1, 0, 0) give (0, 0, -1). Swapping the two would reverse it.
    math3d::Normalize(context.cameraVector, {u.y * r.z - u.z * r.y, u.z * r.x - u.x * r.z, u.x * r.y - u.y * r.x});
    context.lists = &m_lists;
    context.billboards = &m_billboards;
    context.view = view;
    context.elapsed = elapsed;
    context.showSkeleton = showSkeleton;
    context.engine = &engine;

    // Emptied before the effect is checked, so a build that fails for want of an effect leaves no
    // particles of the previous frame to draw.
    m_billboards.Clear();
    m_lists.billboards.clear();
    m_lists.elements.clear();
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    if (!effect)
        return false;
    context.effect = effect.get();

    // Goals get a pass of their own, so that no emitter is built while a later one still lacks its
    // goals.
    for (const auto& emitter : m_emitterViews)
        emitter->ApplyGoals(m_emitterViews);
    for (const auto& emitter : m_emitterViews) {
        const bool visible = effect->CheckFolderChain(emitter->GetObjectIndex(),
                                                      [](const CParticleEffectObject& o) { return o.visible; });
        // A hidden emitter is not skipped; BuildDraw is told about it through the flag.
        if (!emitter->BuildDraw(visible, context, frame, SParticleParent()))
            return false;
    }

    m_billboards.Sort();
    if (!m_billboards.ReserveVertexBuffer(engine) || !m_billboards.FillVertexBuffer())
        return false;

    std::vector<CDrawInstance*>& elements = m_lists.elements;
    // The greatest depth comes first, and equal depths keep their build order: 5, 9, 5 becomes 9,
    // 5, 5 with the two fives unswapped.
    std::stable_sort(elements.begin(), elements.end(), [](CDrawInstance* a, CDrawInstance* b) {
        return CompareFloats(a->GetSortDepth(), b->GetSortDepth()) > 0;
    });
    m_bounds = CSphereVolume();
    if (!elements.empty()) {
        // Only shadow casting elements count towards the bounds; billboards and other elements do
        // not widen them.
        CSphereVolumeList casters;
        for (CDrawInstance* element : elements) {
            if (element->IsShadowCaster())
                casters.Add(*element->GetSphereVolume());
        }
        m_bounds = casters.GetBoundingSphere();
    }

    PlaySound(clockMode, frame);
    return BuildEditLines(instance, engine, {view(0, 2), view(1, 2), view(2, 2)}, frame);
}

int CParticleEffectView::SoundStartMs(float frame)
{
    // Frame 10 gives about 333.3 and so starts at 333 ms.
    return static_cast<int>(SaturatedTrunc(frame * kMillisecondsPerFrame));
}

void CParticleEffectView::PlaySound(std::int32_t clockMode, float frame)
{
    const common::CInterfacePtr<IMemory> sound(m_sound);
    // Returning here leaves the last frame unchanged. A sound muted at frame 10 and unmuted at
    // frame 50 stays silent until the frame jumps back, because 50 is greater than 10.
    if (!sound.IsSet() || clockMode == 0 || m_soundMuted)
        return;
    const float previous = m_lastSoundFrame;
    m_lastSoundFrame = frame;
    // Moving on: the sound started earlier plays on. The first build, a
    // jump back (a loop) or a frame that stayed starts it at the frame; the
    // set's restart time keeps a standing frame from restarting it.
    if (frame > previous)
        return;
    IMemory* image = sound.Get();
    m_soundOut->SetChannelSetOptions(kEffectSoundNumber, kSoundRestartMs, true);
    m_soundOut->PlayFromMemory(kEffectSoundNumber, image->GetBuffer(), image->GetSize(), SoundStartMs(frame));
}

bool CParticleEffectView::BuildEditLines(CInstance& instance, IGraphEngine& engine,
                                         const math3d::S3D& cameraThirdRow, float frame)
{
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    const std::vector<SDebugLine> lines =
        effect ? CollectEffectEditLines(*effect, m_emitterViews, frame, cameraThirdRow) : std::vector<SDebugLine>();
    // Dropping the line view keeps Draw from showing old lines. A missing effect ends here too, as
    // an empty list.
    if (lines.empty()) {
        m_editLines.reset();
        return true;
    }
    if (!m_editLines)
        m_editLines = std::make_unique<CLineListView>();
    // Over everything: no depth test, no depth writes.
    return m_editLines->SetLines(lines, {1.0f, 1.0f, 1.0f, 1.0f}, false, false, engine);
}

bool CParticleEffectView::Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine)
{
    if (pass == kPassTranslucentDepth || !m_ready)
        return true;
    // Billboards belong to the blended pass alone, whereas the elements are given each pass that
    // gets this far. The edit lines come last.
    if (pass == kPassBlended && !m_billboards.Draw(render, engine))
        return false;
    for (CDrawInstance* element : m_lists.elements) {
        if (!element->Draw(pass, render, engine))
            return false;
    }
    return !m_editLines || m_editLines->Draw(pass, render, engine);
}

bool CParticleEffectView::DrawShadow(ShadowMap& map, IGraphEngine* engine)
{
    for (CDrawInstance* element : m_lists.elements) {
        if (!element->DrawShadow(map, engine))
            return false;
    }
    return true;
}

float CParticleEffectView::GetSortDepth()
{
    // In an order from far to near, like the one in Build, this value comes last.
    return std::numeric_limits<float>::lowest();
}

bool CParticleEffectView::IsShadowCaster()
{
    bool caster = false;
    for (const auto& view : m_emitterViews) {
        view->ForEachParticle([&caster](CParticle& particle) {
            caster = particle.IsShadowCaster();
            // Returning false ends the walk at the first caster. The answer is therefore taken
            // from the captured flag and not from the result of ForEachParticle.
            return !caster;
        });
        if (caster)
            return true;
    }
    return false;
}

} // namespace sealengine
