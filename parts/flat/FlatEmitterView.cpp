/*
 * Shows a layer's particle emitter by working its particles out from birth frame and age whenever
 * a frame is drawn, instead of moving them on from the last frame. SetData comes first; then
 * Update records the parent state, finds the birth frames still alive, has BirthParticles draw
 * their random values and ShowBirth turn those into sprite states. Sprite views are pooled by
 * slot, kept between updates and counted against the owner's picture budget. The state history is
 * the one part that depends on earlier updates, so Update has to run for frames that are not drawn
 * too.
 */
#include "parts/flat/FlatEmitterView.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatProxyData.h"
#include "parts/flat/FlatSpriteView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace partsengine {

namespace {

// RecordState and GetStateForAge both use the one copy SetData makes of this, so a state is
// captured and inherited under the same links.
SPartsLinkFlags LinksOf(const CFlatEmitterData& emitter)
{
    SPartsLinkFlags links;
    links.position = emitter.positionLink;
    links.origin = emitter.originLink;
    links.alpha = emitter.alphaLink;
    links.rotation = emitter.rotationLink;
    links.scale = emitter.scaleLink;
    links.addColor = emitter.addColorLink;
    links.multiplyColor = emitter.multiplyColorLink;
    links.drawFilter = emitter.drawFilterLink;
    links.horizontalFlip = emitter.reverseLeftRightLink;
    links.verticalFlip = emitter.reverseTopBottomLink;
    return links;
}

// This follow mode overwrites a single state, so particles of any age go with the current one.
constexpr std::int32_t kFollowKeepsOne = 1;
// Here a particle stays with the state held at its birth; modes other than these two capture the
// owner's transform chain as well.
constexpr std::int32_t kFollowKeepsStates = 2;
constexpr std::int32_t kPositionAtBirth = 2;
constexpr std::int32_t kCurveToMask = 2;

} // namespace

// Without an owner there is neither budget nor layer, and Update returns before it records or
// shows anything.
CFlatEmitterView::CFlatEmitterView(const CFlatLayerGraphicView* owner, const CFlatProxyData* proxy)
    : m_owner(owner), m_budget(owner ? &owner->GetOwner().GetBudget() : nullptr), m_proxy(proxy)
{
}

CFlatEmitterView::~CFlatEmitterView()
{
    ReleaseParticleViews();
}

// Gives back exactly what ParticleView added up. The count goes to 0 so that Clear followed by the
// destructor does not return the same pictures twice.
void CFlatEmitterView::ReleaseParticleViews()
{
    if (m_budget)
        m_budget->GiveParticlePictures(m_takenPictures);
    m_takenPictures = 0;
    m_particleViews.clear();
}

void CFlatEmitterView::SetData(CFlatData* data, CFlatEmitterData* emitter)
{
    // With either one missing, the emitter already set stays as it is.
    if (!data || !emitter)
        return;
    Clear();
    m_data.Reset(data);
    m_emitter.Reset(emitter);
    // One generator for each birth frame a particle can still be alive
    // from, so that a frame's particles only rewind their sequences.
    m_randomPools.SetCapacity(static_cast<std::size_t>(std::clamp(emitter->life, 1, kMaxParticleSlots)));
    m_flatVersion = data->GetVersion();
    m_links = LinksOf(*emitter);
}

void CFlatEmitterView::ForgetHistory()
{
    m_ownState.Reset();
    m_history.clear();
}

// The views go too, since their pictures came from the old data. The suspended flag stays, so
// views made for the next emitter still start suspended.
void CFlatEmitterView::Clear()
{
    ForgetHistory();
    m_schedule.clear();
    // A window is at least 1 when compared, so -1 forces a new schedule.
    m_scheduleFrames = -1;
    m_lastFrame = -1;
    ReleaseParticleViews();
    m_shownCount = 0;
    m_random = nullptr;
    m_born.clear();
    m_bornMask.Reset();
    m_data.Reset();
    m_emitter.Reset();
}

// Takes 64 bits so that a caller can ask for the frame before or after any birth frame without
// overflow; the range is checked before narrowing.
bool CFlatEmitterView::HasKeyAt(std::int64_t frame) const
{
    return m_owner && frame >= INT32_MIN && frame <= INT32_MAX && m_owner->HasKeyAt(static_cast<std::int32_t>(frame));
}

math3d::S3D CFlatEmitterView::KeyPosition(std::int64_t frame) const
{
    if (!HasKeyAt(frame))
        return {};
    const auto at = static_cast<std::int32_t>(frame);
    return {m_owner->GetKeyPositionX(at), m_owner->GetKeyPositionY(at), 0.0f};
}

// The step from the frame before into the birth frame, or, where that one has no key, from the
// birth frame to the next. With keys from frame 10 on, birth frame 10 uses 10 to 11. With neither
// neighbour the difference is zero.
math3d::S3D CFlatEmitterView::EmitterMovement(std::int64_t birthFrame) const
{
    math3d::S3D from;
    math3d::S3D to;
    if (HasKeyAt(birthFrame - 1)) {
        from = KeyPosition(birthFrame - 1);
        to = KeyPosition(birthFrame);
    } else if (HasKeyAt(birthFrame + 1)) {
        from = KeyPosition(birthFrame);
        to = KeyPosition(birthFrame + 1);
    }
    math3d::S3D movement;
    math3d::Normalize(movement, {to.x - from.x, to.y - from.y, 0.0f});
    return movement;
}

void CFlatEmitterView::Update(std::int32_t frame, const CPartsModelBlender& state, bool draw)
{
    if (!m_data || !m_emitter)
        return;
    // A hidden frame adds nothing to the history.
    if (!state.shown) {
        HideParticles();
        return;
    }
    const CFlatLayerData* layer = m_owner ? m_owner->GetLayer() : nullptr;
    const CFlatEmitterData& emitter = *m_emitter;
    // A life below 1 emits nothing, and no state is ever old enough to be
    // asked for.
    if (!layer || frame < layer->GetFirstFrame() || emitter.life < 1)
        return;
    // Recorded before the draw test, because particles born in an undrawn frame need its state
    // later.
    RecordState(state, frame == m_lastFrame);
    m_lastFrame = frame;
    if (!draw)
        return;

    const std::int64_t first = layer->GetFirstFrame();
    // Births stop early enough for the last particles to live out their life inside the layer: 60
    // frames and a life of 20 leave 41 birth frames, offsets 0 to 40, and the last ones reach age
    // 19 at offset 59.
    const std::int64_t window = std::int64_t{layer->GetFrameCount()} - emitter.life + 1;
    if (window < 1)
        return;
    if (m_scheduleFrames != window) {
        m_schedule = BuildSchedule(emitter.particleCount, static_cast<std::int32_t>(window));
        m_scheduleFrames = static_cast<std::int32_t>(window);
    }
    SPicture picture;
    if (!FindParticlePicture(picture) || !HasKeyAt(frame))
        return;
    std::int32_t pivotX = 0;
    std::int32_t pivotY = 0;
    ComputePivot(pivotX, pivotY);
    const math3d::S3D emitterNow = KeyPosition(frame);

    // Has to come before the loop: BirthParticles hands back kept particles without looking at the
    // mask.
    if (m_emitter->pathType == kCurveToMask)
        ForgetBornParticlesUnlessMaskIs(MaskSurface());
    for (auto& born : m_born)
        born.second.used = false;

    // ShowBirth shows slots again from 0 up; without this, slots beyond this frame's count would
    // keep showing old particles.
    HideParticles();
    m_shownCount = 0;
    const std::int64_t lastBirth = first + window - 1;
    // Oldest births first. With life 20 and births 0 to 40, frame 30 takes births 11 to 30 and
    // frame 50 takes 31 to 40.
    for (std::int64_t b = std::max<std::int64_t>(std::int64_t{frame} - emitter.life + 1, first);
         b <= std::min<std::int64_t>(frame, lastBirth); ++b) {
        const std::int32_t count = m_schedule[static_cast<std::size_t>(b - first)];
        if (count <= 0 || !HasKeyAt(b))
            continue;
        // The slots this birth frame's particles get: views made first,
        // so that particles without one are not worked out.
        const int wanted = std::min(count, kMaxParticleSlots - m_shownCount);
        int slots = 0;
        while (slots < wanted && ParticleView(static_cast<std::size_t>(m_shownCount + slots), picture))
            ++slots;
        if (slots == 0)
            break;
        SBirth birth;
        birth.frame = b;
        birth.age = static_cast<std::int32_t>(frame - b);
        birth.alpha = FadeAlpha(birth.age);
        // Particles either move along with the emitter's present key position or stay at that of
        // their birth; other link values leave the anchor at its default.
        if (emitter.positionLink == SPartsLinkFlags::kFollow)
            birth.anchor = emitterNow;
        else if (emitter.positionLink == kPositionAtBirth)
            birth.anchor = KeyPosition(b);
        ShowBirth(birth, BirthParticles(b, static_cast<std::size_t>(slots)), static_cast<std::size_t>(slots), pivotX,
                  pivotY);
        // Slots or picture budget ran out, so the younger births go without.
        if (slots < count)
            break;
    }
    // Birth frames this update did not reach are worked out afresh should
    // they come back, so the kept particles never outnumber two updates'.
    std::erase_if(m_born, [](const auto& born) { return !born.second.used; });
}

// Fills the slots from m_shownCount on, which Update has already made sure exist. What depends on
// age alone is worked out once for the whole birth.
void CFlatEmitterView::ShowBirth(const SBirth& birth, const std::vector<SBornParticle>& particles, std::size_t count,
                                 std::int32_t pivotX, std::int32_t pivotY)
{
    const CFlatEmitterData& emitter = *m_emitter;
    const CPartsModelBlender base = BirthState(birth.age);
    const float pixelsPerMetre = m_data->GetPixelsPerMetre();
    // Runs from 0 to just below 1: with life 20, age 5 gives 0.25 and the last age, 19, gives
    // 0.95.
    const float u = static_cast<float>(birth.age) * emitter.lifeReciprocal;
    for (std::size_t i = 0; i < count; ++i) {
        const SBornParticle& particle = particles[i];
        const math3d::S3D movement = ComputeMovement(particle, birth.anchor, birth.age);
        const float overall = particle.scale.At(u);
        const float rotationZ = particle.rotationZ.At(u);
        SPartsModelValues values;
        // Offsets and movement are in metres, the model's position in pixels.
        values.x = (particle.offset.x + movement.x) * pixelsPerMetre;
        values.y = (particle.offset.y + movement.y) * pixelsPerMetre;
        values.scaleX = particle.scaleX.At(u) * overall;
        values.scaleY = particle.scaleY.At(u) * overall;
        values.rotationX = particle.rotationX.At(u);
        values.rotationY = particle.rotationY.At(u);
        values.rotationZ = particle.turns ? particle.heading + rotationZ : rotationZ;
        values.originX = pivotX;
        values.originY = pivotY;
        values.drawFilter = emitter.drawFilter;
        values.alpha = birth.alpha;
        // A fresh copy for each particle, since ApplyModel changes it.
        CPartsModelBlender folded = base;
        folded.ApplyModel(values);
        CFlatSpriteView& view = *m_particleViews[static_cast<std::size_t>(m_shownCount)];
        ++m_shownCount;
        view.SetShown(true);
        // The view gets the age, not the layer's frame, so a particle's picture sequence counts
        // from its birth.
        view.Update(birth.age, folded);
    }
}

// May return more particles than asked for, so the caller must stop at its own count. The
// reference points into m_born and holds only until that entry is erased or rebuilt.
const std::vector<CFlatEmitterView::SBornParticle>& CFlatEmitterView::BirthParticles(std::int64_t birthFrame,
                                                                                       std::size_t count)
{
    SBirthParticles& born = m_born[birthFrame];
    born.used = true;
    if (born.particles.size() >= count)
        return born.particles;
    // The sequence of a birth frame starts at its seed: those kept are
    // drawn again on the way to the new ones. Unsigned, so that a large
    // seed wraps instead of overflowing.
    const std::int64_t first = m_owner->GetLayer()->GetFirstFrame();
    // Counting from 1 keeps the first birth frame from multiplying the seed by 0: seed 7, first
    // frame 10 and birth frame 12 give 7 * 3 = 21.
    m_randomPools.Select(static_cast<std::uint32_t>(m_emitter->randomSeed) *
                         static_cast<std::uint32_t>(birthFrame - first + 1));
    m_random = m_randomPools.GetCurrent();
    const math3d::S3D emitterMovement = EmitterMovement(birthFrame);
    born.particles.clear();
    born.particles.reserve(count);
    while (born.particles.size() < count)
        born.particles.push_back(BornParticle(emitterMovement));
    return born.particles;
}

void CFlatEmitterView::RecordState(const CPartsModelBlender& state, bool sameFrame)
{
    const CFlatEmitterData& emitter = *m_emitter;
    if (emitter.followMode == kFollowKeepsOne) {
        m_history.resize(1);
        m_history.front().Hold(state);
        return;
    }
    // Ages count back from the newest entry, so a second update of one frame must replace its
    // state; adding another would shift older particles by one.
    if (sameFrame && !m_history.empty())
        m_history.pop_back();
    // No particle is older than its life or than its layer.
    const std::size_t bound = static_cast<std::size_t>(
        std::max(1, std::min(emitter.life, m_owner->GetLayer()->GetFrameCount())));
    // Leaves room for the state about to be added: a life of 20 keeps at most 20 states, for ages
    // 0 to 19.
    while (m_history.size() >= bound)
        m_history.pop_front();
    if (emitter.followMode == kFollowKeepsStates) {
        m_history.emplace_back().Hold(state);
        return;
    }
    std::vector<SPartsTransformStep> chain;
    m_owner->CollectTransformChain(chain);
    m_ownState.CaptureFromChain(chain, state, m_links);
    m_history.push_back(m_ownState);
}

CPartsDrawState CFlatEmitterView::GetStateForAge(std::int32_t age) const
{
    if (m_history.empty())
        return CPartsDrawState();
    const std::int64_t newest = static_cast<std::int64_t>(m_history.size()) - 1;
    // Counts recorded updates, not frame numbers. With 5 states, age 2 reads index 2, and an age
    // older than the history, such as 9, falls back to the oldest, index 0.
    const std::int64_t index = std::max<std::int64_t>(newest - age, 0);
    CPartsDrawState state = m_history[static_cast<std::size_t>(index)];
    const std::int32_t mode = m_emitter->followMode;
    // The newest entry is already the current state, so only older ones take over what the links
    // ask for.
    if (mode != kFollowKeepsOne && mode != kFollowKeepsStates && index != newest && !m_ownState.GetSteps().empty())
        state.InheritFrom(m_ownState, m_links);
    return state;
}

CPartsModelBlender CFlatEmitterView::BirthState(std::int32_t age) const
{
    const CPartsDrawState recorded = GetStateForAge(age);
    const CPartsModelBlender& parent = recorded.GetBlender();
    CPartsModelBlender state;
    if (parent.GetProjectionHolder())
        state.SetProjection(parent.GetProjection());
    state.transform.centreX = parent.transform.centreX;
    state.transform.centreY = parent.transform.centreY;
    // The fall goes in before the parent is blended, as part of the particle's own transform.
    // Positive y is down.
    state.Translate(0.0f, FallInMetres(age) * m_data->GetPixelsPerMetre());
    state.BlendParent(parent);
    // Particles stay inside the clip of what shows them.
    state.clipEnabled = parent.clipEnabled;
    state.clip = parent.clip;
    return state;
}

// With a fade-in of 8, age 2 gives 63.75, cut to 63; with life 20 and a fade-out of 4, age 18
// gives 127. Fade-in wins where both apply. A fade of 0 meets neither test for a live age, so its
// infinite reciprocal goes unused.
std::int32_t CFlatEmitterView::FadeAlpha(std::int32_t age) const
{
    const CFlatEmitterData& emitter = *m_emitter;
    if (age < emitter.fadeIn)
        return TruncateFloatToInt(static_cast<float>(age) * 255.0f * emitter.fadeInReciprocal);
    if (std::int64_t{age} > std::int64_t{emitter.life} - emitter.fadeOut)
        return TruncateFloatToInt(static_cast<float>(emitter.life - age) * 255.0f * emitter.fadeOutReciprocal);
    return 255;
}

float CFlatEmitterView::FallInMetres(std::int32_t age) const
{
    const CFlatEmitterData& emitter = *m_emitter;
    if (!emitter.gravity)
        return 0.0f;
    const float t = static_cast<float>(age) * m_data->GetSecondsPerFrame();
    // Free fall, half of g times t squared: 19.6133 metres after 2 seconds. It also keeps the
    // infinite reciprocals of zero values out of the formula below.
    if (emitter.mass == 0.0f || emitter.airResistance == 0.0f)
        return 4.903325f * t * t;
    // Falling against a drag proportional to the speed.
    const float massPerDrag = emitter.mass * emitter.airResistanceReciprocal;
    // The exponential dies away with time, leaving a steady speed of massPerDrag * g: mass 2 and
    // resistance 1 approach 19.6133 metres a second.
    return (t - massPerDrag * (1.0f - std::exp(-emitter.airResistance * t * emitter.massReciprocal))) *
           (massPerDrag * 9.80665f);
}

bool CFlatEmitterView::FindParticlePicture(SPicture& picture) const
{
    const std::string& item = m_emitter->particleItem;
    if (m_data->ExistsStopMotion(item)) {
        const CFlatStopMotionData* stopMotion = m_data->GetStopMotion(item);
        if (!stopMotion)
            return false;
        picture = {stopMotion->GetCGName(), stopMotion->GetFramesPerPicture(), stopMotion->GetPlayMode()};
        return true;
    }
    // Any other name passes as a plain picture, without a check that it exists.
    picture = {item, 0, CFlatSpriteView::kFirstOnly};
    return true;
}

void CFlatEmitterView::ComputePivot(std::int32_t& x, std::int32_t& y) const
{
    const std::string& item = m_emitter->particleItem;
    // A picture of unknown size pivots at its top-left.
    int width = 0;
    int height = 0;
    // A proxy's size comes first, so that the pivot fits the picture standing in for the
    // library's.
    if (m_proxy && m_proxy->HasCGProxy(item))
        m_proxy->GetCGProxySize(item, width, height);
    else
        m_data->GetCGSize(item, width, height);
    const std::int32_t position = m_emitter->originPosition;
    x = 0;
    y = 0;
    if (position < 1 || position > 9)
        return;
    // Positions 1 to 9 run in rows of three from the top left. On a 64 by 48 picture, 5 gives (32,
    // 24) and 6 gives (64, 24).
    const int column = (position - 1) % 3;
    const int row = (position - 1) / 3;
    x = column == 0 ? 0 : column == 1 ? width / 2 : width;
    y = row == 0 ? 0 : row == 1 ? height / 2 : height;
}

// Slots must be asked for in order, as a new view goes at the end. An existing view keeps its
// picture, which is fixed until SetData releases the views.
CFlatSpriteView* CFlatEmitterView::ParticleView(std::size_t slot, const SPicture& picture)
{
    if (slot < m_particleViews.size())
        return m_particleViews[slot].get();
    auto view = std::make_unique<CFlatSpriteView>(m_proxy);
    // Has to precede SetCG, so that the picture is set with the view already suspended.
    if (m_texturesSuspended)
        view->SuspendTextures();
    view->SetCG(m_data.Get(), picture.name, picture.framesPerPicture, picture.playMode);
    // A view without pictures still counts as one.
    const int pictures = std::max(view->GetPictureCount(), 1);
    // On refusal the new view is dropped and nothing is added to m_takenPictures; a later update
    // can try again.
    if (m_budget && !m_budget->TakeParticlePictures(pictures))
        return nullptr;
    m_takenPictures += pictures;
    m_particleViews.push_back(std::move(view));
    return m_particleViews.back().get();
}

// The views stay in the pool and keep their share of the budget.
void CFlatEmitterView::HideParticles()
{
    for (const auto& view : m_particleViews)
        view->SetShown(false);
}

void CFlatEmitterView::PutIntoDrawList()
{
    for (const auto& view : m_particleViews)
        view->PutIntoDrawList();
}

// Dropped particles are drawn again from their seeds at the next drawn update, so they come out
// the same unless the mask differs.
void CFlatEmitterView::RefreshCG(std::string_view name)
{
    // A mask picture may have been replaced.
    m_born.clear();
    for (const auto& view : m_particleViews)
        view->RefreshCG(name);
}

// The flag is for views made later, which ParticleView suspends as it creates them.
void CFlatEmitterView::SuspendTextures()
{
    m_texturesSuspended = true;
    for (const auto& view : m_particleViews)
        view->SuspendTextures();
}

void CFlatEmitterView::ResumeTextures()
{
    m_texturesSuspended = false;
    for (const auto& view : m_particleViews)
        view->ResumeTextures();
}

bool CFlatEmitterView::HitTest(float x, float y, bool alphaTest) const
{
    return std::any_of(m_particleViews.begin(), m_particleViews.end(),
                       [&](const auto& view) { return view->HitTest(x, y, alphaTest); });
}

// False until a drawn update has made the first view.
bool CFlatEmitterView::HasPictures() const
{
    return std::any_of(m_particleViews.begin(), m_particleViews.end(),
                       [](const auto& view) { return view->HasPictures(); });
}

// Takes in the whole pool, hidden views included, and does not empty the list first.
void CFlatEmitterView::CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const
{
    for (const auto& view : m_particleViews)
        view->CollectSurfaces(surfaces);
}

} // namespace partsengine
