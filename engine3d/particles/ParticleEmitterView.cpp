/*
 * Turns one object of a particle effect into a set of particles and carries them through each
 * frame. Set-up copies the object, makes its particles, and adds loop copies of the view whose
 * frames are shifted evenly over the object's frame range. Per frame, Update places the emitter
 * and fills a record the particles share, ApplyGoals then pulls particles towards other emitters,
 * and BuildDraw builds what is alive at that frame. Particles may own child views, so goals and
 * visits descend through them. Births, lives and shown marks are kept in arrays parallel to the
 * particles, which lets the build pass skip dead ones and build simple billboards without visiting
 * the particles.
 */
#include "engine3d/particles/ParticleEmitterView.h"

#include "engine3d/core/MotionRef.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"

namespace sealengine {

namespace {

// Update compares the object's attitudeType with this to decide whether the particles also need
// the emitter's place one frame ahead.
constexpr std::int32_t kAttitudeWorldFlight = 7;

// Component by component, so a parent colour of 1 in every component leaves the object's own
// colour unchanged.
math3d::SFloat4 Multiply(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// What a billboard pass reads of the birth.
SBillboardBirth BillboardBirth(const SParticleBirth& b, CParticleBillboard* billboard)
{
    // The values are copied, but the billboard is a borrowed pointer, so this record must not
    // outlive the billboard it names.
    SBillboardBirth out;
    out.birthFrame = b.birthFrame;
    out.endFrame = b.endFrame;
    out.speed = b.speed;
    out.acceleration = b.acceleration;
    out.moveDistance = b.moveDistance;
    out.moveCurve = b.moveCurve;
    out.direction = b.startDirection;
    out.spawnPoint = b.spawnPoint;
    out.spawnOffset = b.spawnOffset;
    out.startSize = b.startSize;
    out.endSize = b.endSize;
    out.startSizeX = b.startSizeX;
    out.endSizeX = b.endSizeX;
    out.startSizeY = b.startSizeY;
    out.endSizeY = b.endSizeY;
    out.offsetX = b.offsetX;
    out.offsetY = b.offsetY;
    out.fadeIn = b.fadeIn;
    out.fadeOut = b.fadeOut;
    out.life = b.life;
    out.billboard = billboard;
    return out;
}

// Whether the particle's angles are 0 at every frame: each starts at 0 and
// either stays or turns to 0 along a straight line.
bool Unturned(const CParticleEffectObject& object, const SParticleCurves& curves, const SParticleBirth& b)
{
    // A start of 0 with an end of 90 counts as still while the end is disabled and as turning once
    // it is enabled. An enabled end of 0 also needs a straight curve, since a bent one could leave
    // 0 on the way.
    const auto still = [](float start, float end, bool enabled, bool straight) {
        return start == 0.0f && (!enabled || (end == 0.0f && straight));
    };
    return still(b.startRotationX, b.endRotationX, object.endRotationXEnabled, curves.straightTurn[0]) &&
           still(b.startRotationY, b.endRotationY, object.endRotationYEnabled, curves.straightTurn[1]) &&
           still(b.startRotationZ, b.endRotationZ, object.endRotationZEnabled, curves.straightTurn[2]);
}

// The bone of the name in the target's motion; -1 while its motion is not
// there.
int FindTargetBone(CInstance& target, const std::string& name)
{
    // All these tests come before the look-up, so the name is never searched for in a motion that
    // is absent or still being loaded.
    const CMotionRef* motion = target.GetMotion();
    if (!motion || !motion->IsLoaded() || target.IsLoading(CInstance::kMotionResource))
        return -1;
    return motion->FindBone(name);
}

} // namespace

CParticleEmitterView::CParticleEmitterView() = default;
CParticleEmitterView::~CParticleEmitterView() = default;

// Afterwards Update returns at once for want of an object and BuildDraw finds no particles. The
// loop fields are left alone here, because Setup writes them after SetupParticles has called this.
void CParticleEmitterView::Reset()
{
    m_objectIndex = -1;
    m_loopCopies.clear();
    m_particles.clear();
    m_lives.clear();
    m_shown.clear();
    m_billboards.clear();
    m_billboardBirths.clear();
    m_unturned = false;
    m_updateParticles = false;
    m_pullParticles = false;
    m_object.reset();
}

// Sets up the view itself and then its loop copies. The copies go through SetupParticles and not
// through Setup, so they do not make copies of their own.
bool CParticleEmitterView::Setup(int objectIndex, SParticleSetup& setup)
{
    if (!SetupParticles(objectIndex, setup))
        return false;
    // The view itself keeps -1 as its loop range, which makes MapFrame hand its frames through
    // unshifted; only the copies get a range and an offset.
    m_loopOffset = 0.0f;
    m_loopFirst = -1;
    m_loopLast = -1;
    std::int32_t first = 0;
    std::int32_t last = 0;
    m_object->GetFrameRange(first, last);
    const std::int32_t n = m_object->loopCopyCount;
    // Without copies to make, or without a frame range to spread them over, the view is already
    // complete, so this is a success.
    if (n <= 0 || first < 0 || last < 0 || first >= last)
        return true;
    // The copies' own views and particles, known before any is made.
    const std::int64_t each = 1 + static_cast<std::int64_t>(m_object->count > 0 ? m_object->count : 0);
    // With 3 copies of 10 particles this asks for 3 * (1 + 10) = 33 elements. The product is taken
    // in 64 bits, so a huge copy count cannot wrap round and seem to fit.
    if (!setup.Fits(static_cast<std::int64_t>(n) * each))
        return false;
    const float span = static_cast<float>(last - first);
    // The 1 is added in 64 bits because n may be the largest 32-bit value.
    const float parts = static_cast<float>(static_cast<std::int64_t>(n) + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
        auto copy = std::make_unique<CParticleEmitterView>();
        if (!copy->SetupParticles(objectIndex, setup))
            return false;
        // For a range of 0 to 40 and 3 copies, the offsets are 10, 20 and 30; the view itself
        // takes the place at 0. Each offset stays below the range's length, which MapFrame relies
        // on.
        copy->m_loopOffset = static_cast<float>(i) * span / parts;
        copy->m_loopFirst = first;
        copy->m_loopLast = last;
        m_loopCopies.push_back(std::move(copy));
    }
    return true;
}

// Does the part of set-up that a view and its loop copies have in common. It may be called on a
// view already in use, since it starts from Reset. When it fails after the reservation, particles
// made so far stay until the next Reset, but m_objectIndex remains -1.
bool CParticleEmitterView::SetupParticles(int objectIndex, SParticleSetup& setup)
{
    Reset();
    const CParticleEffectObject* object = setup.effect ? setup.effect->GetObject(objectIndex) : nullptr;
    if (!object)
        return false;
    const std::int32_t count = object->count;
    // The view and its particles.
    if (!setup.Reserve(1 + static_cast<std::int64_t>(count > 0 ? count : 0)))
        return false;
    // The view and its particles share this private copy, so later changes to the effect's own
    // object do not reach them until the next set-up.
    m_object = std::make_shared<const CParticleEffectObject>(*object);
    const auto straight = [](const math3d::SFloat4& c) {
        return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f && c.w == 0.0f;
    };
    // Four zero controls mean a straight line; Unturned needs this per axis to know that an angle
    // going from 0 to 0 never leaves 0.
    m_curves.straightTurn[0] = straight(object->rotationCurveX);
    m_curves.straightTurn[1] = straight(object->rotationCurveY);
    m_curves.straightTurn[2] = straight(object->rotationCurveZ);
    m_curves.straightMove = straight(object->moveCurveControls);
    math::CGFSRRand random;
    // Seeded afresh on each call, so a loop copy starts from the same random state as the view it
    // copies.
    random.Seed(static_cast<std::uint32_t>(object->randomSeed));
    // The index stays on this path while the particles, and any child views they make, are set up.
    // The loop below leaves by break and not by return, so the entry is taken off again on failure
    // too.
    setup.ancestors.push_back(objectIndex);
    bool ok = true;
    m_particles.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    m_lives.reserve(m_particles.capacity());
    // Sized in full before the loop, not grown in it: each particle is given the address of its
    // own element here and in m_billboards, and a later reallocation would leave those addresses
    // dangling.
    m_shown.resize(m_particles.capacity());
    const bool billboards = object->kind == kObjectBillboard;
    if (billboards) {
        m_billboards.resize(m_particles.capacity());
        m_billboardBirths.reserve(m_particles.capacity());
    }
    // Starts true for billboard objects alone and is lowered by the first particle that turns; it
    // decides whether BuildDraw may use the packed births.
    m_unturned = billboards;
    for (std::int32_t i = 0; i < count && ok; ++i) {
        auto particle = std::make_unique<CParticle>();
        const auto at = static_cast<std::size_t>(i);
        ok = particle->Setup(*this, objectIndex, i, count, random, m_object,
                             {&m_shown[at], billboards ? &m_billboards[at] : nullptr}, setup);
        if (!ok)
            break;
        const SParticleBirth& birth = particle->GetBirth();
        // Pushed in the same order as m_particles, because BuildDraw uses one index for both
        // arrays.
        m_lives.push_back({birth.birthFrame, birth.endFrame});
        if (billboards) {
            m_billboardBirths.push_back(BillboardBirth(birth, particle->GetBillboard()));
            m_unturned = m_unturned && Unturned(*object, m_curves, birth);
        }
        const bool children = !particle->GetChildren().empty();
        m_updateParticles = m_updateParticles || children;
        // ApplyGoals must visit particles that have a goal, and also those with children, whose
        // own particles may have one.
        m_pullParticles = m_pullParticles || children || particle->GetGoalEmitterIndex() >= 0;
        m_particles.push_back(std::move(particle));
    }
    setup.ancestors.pop_back();
    if (!ok)
        return false;
    // A detaching particle has to be updated every pass, since its latch is set during an update
    // and not when it is asked for its place.
    m_updateParticles = m_updateParticles || m_object->detachAfterSpawn;
    m_objectIndex = objectIndex;
    return true;
}

// Shifts a frame by the copy's offset and wraps it inside the loop range. With a range of 0 to 40
// and an offset of 30, frame 20 becomes 50 and wraps to 10. One subtraction is enough because the
// offset is shorter than the range. Frames outside the range, the last one included, pass
// unchanged.
float CParticleEmitterView::MapFrame(float frame) const
{
    if (m_loopFirst < 0 || m_loopLast < 0)
        return frame;
    const float first = static_cast<float>(m_loopFirst);
    const float last = static_cast<float>(m_loopLast);
    if (!(first <= frame && frame < last))
        return frame;
    frame += m_loopOffset;
    if (frame >= last)
        frame = frame - last + first;
    return frame;
}

// Gives the space the emitter moves in: the reference bone of the first target instance, or the
// instance's own world when no bone is named or no target exists. A bone-stretch object stays in
// the instance's world, because its bone is the one it writes to, not one it follows. Requires
// m_object to be set.
math3d::SMatrix CParticleEmitterView::GetEmitterMatrix(CInstance& instance) const
{
    if (m_object->kind == kObjectBoneStretch || m_object->referenceBone.empty())
        return instance.GetWorldMatrix();
    const std::shared_ptr<CInstance> target = instance.GetFirstTargetInstance();
    if (!target)
        return instance.GetWorldMatrix();
    return target->GetBoneWorldMatrix(FindTargetBone(*target, m_object->referenceBone));
}

// Writes the emitter's position and size into the named bone of the target, so Update must have
// set m_position for this frame first.
void CParticleEmitterView::StretchBone(CInstance& instance, float frame) const
{
    const CParticleEffectObject& object = *m_object;
    if (object.kind != kObjectBoneStretch || object.referenceBone.empty())
        return;
    const std::shared_ptr<CInstance> target = instance.GetFirstTargetInstance();
    // The skeleton belongs to the target's model job while that runs.
    if (!target || target->IsLoading(CInstance::kPolyResource))
        return;
    const int bone = FindTargetBone(*target, object.referenceBone);
    CSkeleton& skeleton = target->GetSkeleton();
    // The index comes from the target's motion but is used on its skeleton, so it is checked
    // against the skeleton's own size.
    if (bone < 0 || static_cast<std::size_t>(bone) >= skeleton.GetBones().size())
        return;
    SSkeletonBone& record = skeleton.GetBones()[static_cast<std::size_t>(bone)];
    const float s = object.GetSizeAt(frame);
    record.translation = m_position;
    // The overall size multiplies the size of each axis: 2 overall and 1.5 along x give an x scale
    // of 3.
    record.scale = {object.GetSizeXAt(frame) * s, object.GetSizeYAt(frame) * s, object.GetSizeZAt(frame) * s};
    // The bone's record has changed, so the matrices derived from it are worked out again.
    skeleton.UpdateMatrices();
}

void CParticleEmitterView::Update(float frame, CInstance& instance, const CParticleEffect& effect,
                                  const math3d::S3D& basePoint)
{
    // Nothing has been set up, so there is neither an object to read nor a particle to place.
    if (!m_object)
        return;
    const float f = MapFrame(frame);
    const SEffectPosition at = m_object->GetPositionAt(f);
    m_position = {at.x, at.y, at.z};
    const math3d::SFloat4 rotation = m_object->GetRotationAt(f);
    const bool enabled =
        effect.CheckFolderChain(m_objectIndex, [](const CParticleEffectObject& o) { return o.editorFlags[0]; });
    SParticleUpdateFrame& shared = m_update;
    // Counts the updates; BuildDraw takes 0 to mean that the shared record has never been filled.
    ++shared.pass;
    shared.emitterMatrix = GetEmitterMatrix(instance);
    StretchBone(instance, f);
    // ApplyGoals reads this world position when the view is the goal of another one's particles.
    math3d::TransformCoord(m_worldPosition, m_position, shared.emitterMatrix);
    if (!m_particles.empty()) {
        // The particles share the object, so the frame they live by too.
        shared.frame = m_particles.front()->GetFrame(f, instance);
        // These pointers stay in m_update after the call, and the particles are placed from it
        // later, so the instance and the effect must stay alive until the frame is built.
        shared.instance = &instance;
        shared.effect = &effect;
        shared.emitter = m_position;
        shared.rotation = rotation;
        shared.basePoint = basePoint;
        shared.flight = m_object->attitudeType == kAttitudeWorldFlight || enabled;
        if (shared.flight) {
            // The place and turn one frame later are filled in only for flight; otherwise these
            // fields keep what an earlier pass left in them and must not be read.
            const float next = shared.frame + 1.0f;
            const SEffectPosition ahead = m_object->GetPositionAt(next);
            shared.nextEmitter = {ahead.x, ahead.y, ahead.z};
            shared.nextRotation = m_object->GetRotationAt(next);
            shared.instanceWorld = instance.GetWorldMatrix();
        }
    }
    // The particles are placed when asked for; only a latch to set or
    // children to move needs each of them now.
    if (m_updateParticles) {
        for (const auto& particle : m_particles)
            particle->Update(shared);
    }
    // The copies get the unmapped frame, because each applies its own offset; passing f would
    // shift it twice.
    for (const auto& copy : m_loopCopies)
        copy->Update(frame, instance, effect, basePoint);
}

// Moves particles towards the emitter they aim at. All top-level views must have been updated for
// this frame before, since their world positions are the targets.
void CParticleEmitterView::ApplyGoals(const EmitterViewList& topLevel)
{
    // The loop is left by break and not by return, as the copies after it still need their turn.
    for (const auto& particle : m_particles) {
        // Pulls are rare: most views have nothing to pull.
        if (!m_pullParticles)
            break;
        const int goal = particle->GetGoalEmitterIndex();
        if (goal >= 0) {
            for (const auto& view : topLevel) {
                // The goal is sought among the top-level views alone, and the first one made from
                // that object is used.
                if (view->m_objectIndex != goal)
                    continue;
                // At progress 0.5 with an influence of 0.8 the pull is 0.4, so a particle at x =
                // 10 with its goal at x = 20 moves to 14. At progress 0 it stays where it is.
                const float pull = particle->GetCurrentProgress() * particle->GetObject()->goalInfluence;
                const math3d::S3D& to = view->m_worldPosition;
                const math3d::S3D& at = particle->GetWorldPosition();
                particle->SetWorldPosition(
                    {at.x + (to.x - at.x) * pull, at.y + (to.y - at.y) * pull, at.z + (to.z - at.z) * pull});
                break;
            }
        }
        for (const auto& child : particle->GetChildren())
            child->ApplyGoals(topLevel);
    }
    for (const auto& copy : m_loopCopies)
        copy->ApplyGoals(topLevel);
}

// Builds what is alive at this frame, combining the object's size and colours with those of the
// parent. False comes from a particle that could not be built and ends the pass; having nothing to
// show is a success.
bool CParticleEmitterView::BuildDraw(bool visible, const SParticleDrawContext& context, float frame,
                                     const SParticleParent& parent)
{
    // A new pass shows none of the particles it does not build.
    ++m_buildPass;
    // The copies may be skipped here as well: they are made from the same object, so they have no
    // particles either.
    if (m_particles.empty() || !m_object)
        return true;
    const CParticleEffectObject& object = *m_object;
    const float f = MapFrame(frame);
    const float s = object.GetSizeAt(f);
    SParticleParent emitter;
    // Scales, multiply colours and alphas combine by multiplication, while add colours are summed,
    // so a parent of scale 1, multiply 1, alpha 1 and add 0 changes nothing.
    emitter.scale = {parent.scale.x * object.GetSizeXAt(f) * s, parent.scale.y * object.GetSizeYAt(f) * s,
                     parent.scale.z * object.GetSizeZAt(f) * s};
    emitter.multiply = Multiply(object.GetMultiplyColourAt(f), parent.multiply);
    const math3d::SFloat4 add = object.GetAddColourAt(f);
    emitter.add = {add.x + parent.add.x, add.y + parent.add.y, add.z + parent.add.z, add.w + parent.add.w};
    emitter.alpha = object.GetAlphaAt(f) * parent.alpha;
    const math3d::S3D& c = context.cameraPosition;
    const float dx = c.x - m_position.x;
    const float dy = c.y - m_position.y;
    const float dz = c.z - m_position.z;
    const float depthKey = dx * dx + dy * dy + dz * dz;
    const float particleFrame = m_particles.front()->GetFrame(f, *context.instance);
    const bool shared = visible && context.billboards && object.kind == kObjectBillboard &&
                        CParticle::HasSharedAttitude(object.attitudeType);
    if (shared) {
        // Billboards that share their attitude: what they share is worked
        // out once.
        SParticleBillboardPass& pass = m_billboardPass;
        pass.context = &context;
        pass.emitter = emitter;
        pass.frame = particleFrame;
        pass.depthKey = depthKey;
        pass.firstKey = CParticle::ColourKeyOrigin(object);
        pass.multiply = CParticleColourList::Multiply(object);
        pass.add = CParticleColourList::Add(object);
        pass.buildPass = m_buildPass;
        pass.instanceScale = context.instance->scale;
        pass.attitude = CParticle::SharedAttitude(object.attitudeType, context, this);
        // Worked out once for all billboards of the pass. The products are not simply 0: they keep
        // the sign of the element, and an infinite or NaN element gives NaN.
        for (int i = 0; i < 16; ++i)
            pass.zeroTerms.m[i] = 0.0f * pass.attitude.m[i];
        // Shows, for a billboard object.
        const bool always = object.life.value == 0;
        // Unturned quads placed by the update pass alone are built from the
        // packed births.
        if (m_unturned && m_update.pass != 0 && !m_update.flight && !object.detachAfterSpawn && !m_pullParticles &&
            m_billboardBirths.size() == m_particles.size()) {
            // The packed births lack whatever changes a particle after its birth: a pull or a
            // child, the latch of a detached one, or the frame ahead that flight needs. Any of
            // these, or a view never updated, takes the slower way below.
            CParticle::BuildUnturnedBillboards(m_lives, m_billboardBirths.data(), m_shown.data(), always, pass, m_update,
                                               object, m_curves.straightMove);
        } else {
            for (std::size_t i = 0; i < m_particles.size(); ++i) {
                const SParticleLife& life = m_lives[i];
                // The birth frame counts and the end frame does not: a life from 10 to 20 shows at
                // 10 and no longer at 20.
                if (always || (particleFrame >= life.birth && particleFrame < life.end))
                    m_particles[i]->BuildBillboard(pass);
            }
        }
        // The context belongs to the caller and may be gone after this call, so the kept record
        // must not go on pointing to it.
        pass.context = nullptr;
    }
    // The particles the pass does not show are not visited.
    for (std::size_t i = 0; visible && !shared && i < m_particles.size(); ++i) {
        if (!CParticle::Shows(object, m_lives[i].birth, m_lives[i].end, particleFrame))
            continue;
        if (!m_particles[i]->BuildDraw(true, context, particleFrame, emitter, depthKey))
            return false;
    }
    // The copies get the caller's frame and parent, not f and emitter, since each works out its
    // own size and colour at its shifted frame. They are visited even when nothing is visible, so
    // that their build pass advances too.
    for (const auto& copy : m_loopCopies) {
        if (!copy->BuildDraw(visible, context, frame, parent))
            return false;
    }
    return true;
}

// Looks for the camera particle to use at a frame. The same search record is passed from view to
// view, so the result depends on what earlier views have put there.
void CParticleEmitterView::FindCamera(float frame, SCameraSearch& search) const
{
    if (!m_object || m_object->kind != kObjectCamera)
        return;
    const std::int32_t first = m_object->positionKeys.empty() ? 0 : m_object->positionKeys.front().frame;
    const std::int32_t last = m_object->GetLastPositionKeyFrame();
    for (const auto& particle : m_particles) {
        // Nothing more to do once a running camera was found, and a path that has not begun is no
        // candidate.
        if (search.settled || frame < static_cast<float>(first))
            return;
        if (frame < static_cast<float>(last)) {
            // The path is running at this frame, which settles the search for the views that
            // follow as well.
            search = {particle.get(), first, last, true};
            return;
        }
        // Among finished paths the one that ended last wins, and for equal ends the one that began
        // last. At frame 100, a path ending at 80 replaces one ending at 50.
        if (!search.particle || last > search.last || (last == search.last && first > search.first))
            search = {particle.get(), first, last, false};
    }
}

// Visits a particle, then everything below its children, then the next particle, and the loop
// copies last. The first false from visit stops the whole walk and is passed up through all
// levels.
bool CParticleEmitterView::ForEachParticle(const std::function<bool(CParticle&)>& visit) const
{
    for (const auto& particle : m_particles) {
        if (!visit(*particle))
            return false;
        for (const auto& child : particle->GetChildren()) {
            if (!child->ForEachParticle(visit))
                return false;
        }
    }
    for (const auto& copy : m_loopCopies) {
        if (!copy->ForEachParticle(visit))
            return false;
    }
    return true;
}

} // namespace sealengine
