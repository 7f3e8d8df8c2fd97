/*
 * Works out how a particle looks in a build pass: its attitude, size, angles, alpha and colours,
 * and the world matrix of its billboard quad. BuildDraw does this for one particle of any kind and
 * stores the result in the particle's appearance. BuildBillboard and BuildUnturnedBillboards are
 * shorter routes for billboards whose attitude the whole pass shares; they write to the billboard
 * list and leave the stored appearance alone. They record the pass and place in the view's
 * SParticleShown entry, from which LookAgain rebuilds the appearance on demand. The routes must
 * therefore keep the same arithmetic in the same order, or a rebuilt look would differ from the
 * drawn one.
 */
#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/particles/ParticleLanes.h"
#include "engine3d/particles/ParticlePlacement.h"
#include "engine3d/scene/Instance.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

// Compared directly with the object's integer attitudeType, so the order of the entries fixes
// which number selects which attitude.
enum EAttitude : std::int32_t {
    kAttitudeNone,
    kAttitudeCamera,
    kAttitudeMove,
    kAttitudeMoveAndGiven,
    kAttitudeTarget,
    kAttitudeMoveAndPath,
    kAttitudeEmitter,
    kAttitudeWorldFlight
};

math3d::S3D Cross(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

math3d::S3D Normalized(const math3d::S3D& v)
{
    math3d::S3D out;
    math3d::Normalize(out, v);
    return out;
}

math3d::S3D Negated(const math3d::S3D& v)
{
    return {-v.x, -v.y, -v.z};
}

math3d::SMatrix Rows(const math3d::S3D& x, const math3d::S3D& y, const math3d::S3D& z)
{
    math3d::SMatrix out;
    math3d::MatrixFromAxes(out, x, y, z);
    return out;
}

// Y along v, X across v and s (not normalised: it vanishes when they are
// parallel), Z across both.
math3d::SMatrix AxisPair(const math3d::S3D& v, const math3d::S3D& s)
{
    // This equals s x v. For v = (0, 1, 0) and s = (0, 0, 1) it gives X = (-1, 0, 0) and Z = (0,
    // 0, -1), so with perpendicular unit vectors Z is s reversed, as in CameraAttitude.
    const math3d::S3D x = Cross(v, Negated(s));
    return Rows(x, v, Cross(x, v));
}

// With start 2, end 6 and progress 0.25 the result is 3. When not enabled the end value is
// ignored, whatever it holds.
float Interpolate(float start, float end, bool enabled, float progress)
{
    return enabled ? start + (end - start) * progress : start;
}

// An angle from start to end along the object's easing curve, a straight
// one when all its control values are 0.
float Turn(float start, float end, bool enabled, const math3d::SFloat4& curve, bool straight, float progress)
{
    if (!enabled)
        return start;
    // The curve replaces progress as the weight, so it is evaluated just for turns that are
    // enabled and not straight. A straight turn from 0 to 90 at progress 0.5 gives 45 degrees.
    return start + (end - start) * (straight ? progress : EvaluateBezierCurve(curve, progress));
}

// Channel by channel, so a factor of 1 leaves a channel unchanged and 0 blanks it.
math3d::SFloat4 Multiply(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// The sums are not clamped here: 0.75 + 0.5 stays 1.25.
math3d::SFloat4 Add(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

math3d::SMatrix CameraAttitude(const SParticleDrawContext& context)
{
    // The third axis is the camera vector reversed, the same facing AxisPair reaches when it is
    // given the camera vector.
    return Rows(context.cameraRight, context.cameraUp, Negated(context.cameraVector));
}

// m x the turn about the plane of axes first and second (rotation about
// Z: 0, 1; about X: 1, 2; about Y: 2, 0), which leaves the other columns.
// An angle of 0 leaves m as it is.
void TurnColumns(math3d::SMatrix& m, int first, int second, float degrees)
{
    // Besides saving the sine and cosine, this keeps the values exactly as they were, which
    // UnturnedQuad depends on to match a quad with three zero angles.
    if (degrees == 0.0f)
        return;
    const float radians = degrees * math3d::kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (int i = 0; i < 4; ++i) {
        // Both old values are read before either column is written, since each new one needs both.
        // At 90 degrees a row holding (1, 0) in the two columns becomes (0, 1), within rounding.
        const float a = m(i, first);
        const float b = m(i, second);
        m(i, first) = a * c - b * s;
        m(i, second) = a * s + b * c;
    }
}

math3d::SMatrix UnturnedQuad(float sizeX, float sizeY, float offsetX, float offsetY, const SParticleBillboardPass& pass,
                             const math3d::S3D& at)
{
    // MakeBillboardMatrix without turns: the product's terms of the quad
    // matrix's zeros are the pass's.
    const math3d::S3D& k = pass.instanceScale;
    const float sx = k.x * sizeX;
    const float sy = k.y * sizeY;
    const lanes::Lanes b0 = lanes::Row(pass.attitude, 0);
    const lanes::Lanes b1 = lanes::Row(pass.attitude, 1);
    const lanes::Lanes b3 = lanes::Row(pass.attitude, 3);
    const lanes::Lanes z0 = lanes::Row(pass.zeroTerms, 0);
    const lanes::Lanes z1 = lanes::Row(pass.zeroTerms, 1);
    const lanes::Lanes z2 = lanes::Row(pass.zeroTerms, 2);
    const lanes::Lanes z3 = lanes::Row(pass.zeroTerms, 3);
    // Each row is a sum of attitude rows weighted by one row of the quad matrix, added in the
    // order 0 to 3. Float addition depends on order, so regrouping these sums could change the
    // last bits against MakeBillboardMatrix. In the last row the offsets are scaled with the quad:
    // offsetX 0.5 with sx 4 shifts it by -2.
    const lanes::Lanes rows[4] = {
        lanes::Splat(sx) * b0 + z1 + z2 + z3,
        z0 + lanes::Splat(sy) * b1 + z2 + z3,
        z0 + z1 + lanes::Splat(1.0f) * lanes::Row(pass.attitude, 2) + z3,
        lanes::Splat(-offsetX * sx) * b0 + lanes::Splat(-offsetY * sy) * b1 + z2 + lanes::Splat(1.0f) * b3,
    };
    // Multiplying by a translation adds w times the position to a row. A row with w = 0 is left in
    // place and one with w = 1 moves by the full position.
    const lanes::Lanes move{at.x, at.y, at.z, 0.0f};
    math3d::SMatrix world;
    for (int i = 0; i < 4; ++i) {
        const float w = rows[i][3];
        lanes::SetRow(world, i, rows[i] + lanes::Splat(w) * move);
        // Column 3 stays as it is.
        world(i, 3) = w;
    }
    return world;
}

} // namespace

// Fade-in is tested first, so it wins where the two fades overlap. With fadeIn 5, fadeOut 10 and
// life 30, age 2 gives 0.4 and age 25 gives 0.5.
float CParticle::GetAlphaFactor(float age) const
{
    return AlphaFactor(age, m_birth.fadeIn, m_birth.fadeOut, m_birth.life);
}

bool CParticle::HasSharedAttitude(std::int32_t attitudeType)
{
    switch (attitudeType) {
    case kAttitudeMove:
    case kAttitudeMoveAndGiven:
    case kAttitudeTarget:
    case kAttitudeMoveAndPath:
    case kAttitudeWorldFlight:
        return false;
    // Values outside the enum also count as shared and end up as the identity in SharedAttitude. A
    // new attitude that differs between particles has to be listed above as well as handled in
    // GetAttitude.
    default:
        return true;
    }
}

math3d::SMatrix CParticle::SharedAttitude(std::int32_t attitudeType, const SParticleDrawContext& context,
                                          const CParticleEmitterView* owner)
{
    // The owner is read for the emitter attitude alone, and the instance for that one and
    // kAttitudeNone.
    switch (attitudeType) {
    case kAttitudeNone:
        return context.instance->GetRotation();
    case kAttitudeCamera:
        return CameraAttitude(context);
    case kAttitudeEmitter: {
        math3d::SMatrix out;
        math3d::QuaternionToMatrix(out, owner->GetUpdateFrame().rotation);
        // The emitter's rotation comes first and the instance's second, so the emitter turns
        // within the instance's space.
        math3d::MatrixMultiply(out, out, context.instance->GetRotation());
        return out;
    }
    default: {
        math3d::SMatrix identity;
        math3d::MatrixIdentity(identity);
        return identity;
    }
    }
}

math3d::SMatrix CParticle::GetAttitude(const SParticleDrawContext& context, float frame) const
{
    const std::int32_t type = m_object->attitudeType;
    // Shared types leave here, so the switch below meets just the five types that
    // HasSharedAttitude rejects, and its default stands for kAttitudeWorldFlight.
    if (HasSharedAttitude(type))
        return SharedAttitude(type, context, m_owner);
    CInstance& instance = *context.instance;
    // The start direction turned with the instance, or the camera's up.
    const auto move = [this, &instance, &context] {
        const math3d::S3D& start = m_birth.startDirection;
        // A zero start direction has no axis to align to, so the camera's up takes its place,
        // unturned by the instance.
        if (start.x == 0.0f && start.y == 0.0f && start.z == 0.0f)
            return context.cameraUp;
        math3d::S3D turned;
        math3d::TransformCoord(turned, start, instance.GetRotation());
        return Normalized(turned);
    };
    switch (type) {
    case kAttitudeMove:
        return AxisPair(move(), context.cameraVector);
    case kAttitudeMoveAndGiven:
        return AxisPair(move(), Normalized(m_object->direction));
    case kAttitudeTarget: {
        // Without a target to face, with the particle's own object as target, or without a list to
        // search, the quad faces the camera instead.
        if (m_targetObjectIndex < 0 || m_targetObjectIndex == m_objectIndex || !context.topLevel)
            return CameraAttitude(context);
        for (const auto& view : *context.topLevel) {
            // The first view with the target's index and an object decides; if none is found, the
            // camera attitude after the loop applies.
            if (view->GetObjectIndex() != m_targetObjectIndex || !view->GetObject())
                continue;
            const SEffectPosition target = view->GetObject()->GetPositionAt(frame);
            const math3d::S3D& at = GetWorldPosition();
            // Z points from the target towards the particle. With camera up (0, 1, 0) and o = (0,
            // 0, 1), X is (1, 0, 0) and Y is (0, 1, 0).
            const math3d::S3D o = Normalized({at.x - target.x, at.y - target.y, at.z - target.z});
            const math3d::S3D x = Normalized(Cross(context.cameraUp, o));
            return Rows(x, Cross(o, x), o);
        }
        return CameraAttitude(context);
    }
    case kAttitudeMoveAndPath:
        return AxisPair(move(), m_birth.pathTangent);
    default:
        return AxisPair(GetFlightDirection(), context.cameraVector);
    }
}

math3d::SMatrix CParticle::MakeBillboardMatrix(const SParticleLook& look, const math3d::SMatrix& attitude,
                                               const math3d::S3D& k, const math3d::S3D& p) const
{
    // The product translation(-offset) x scaling x turns x attitude x
    // translation(position), each step multiplying only what the step's
    // matrix does not leave as it is: the same sums in the same order,
    // without the terms that are times 0.
    const float sx = k.x * look.size.x;
    const float sy = k.y * look.size.y;
    // The offset sits in the last row before the turns, so the turns move it too and the quad
    // rotates about its offset point rather than its centre.
    math3d::SMatrix world{{sx, 0.0f, 0.0f, 0.0f,
                           0.0f, sy, 0.0f, 0.0f,
                           0.0f, 0.0f, 1.0f, 0.0f,
                           -m_birth.offsetX * sx, -m_birth.offsetY * sy, 0.0f, 1.0f}};
    // The turns go about Z, then X, then Y, and do not commute, so another order would give a
    // different attitude when more than one angle is set. The shared attitude is applied after
    // them.
    TurnColumns(world, 0, 1, look.angles.z);
    TurnColumns(world, 1, 2, look.angles.x);
    TurnColumns(world, 2, 0, look.angles.y);
    world = lanes::Multiply(world, attitude);
    const lanes::Lanes at{p.x, p.y, p.z, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const float w = world(i, 3);
        lanes::SetRow(world, i, lanes::Row(world, i) + lanes::Splat(w) * at);
        // Column 3 stays as it is.
        world(i, 3) = w;
    }
    return world;
}

math3d::SMatrix CParticle::PassBillboardMatrix(const SParticleLook& look, const SParticleBillboardPass& pass,
                                               const math3d::S3D& at) const
{
    // One nonzero angle is enough to need the full product. Otherwise the quad takes the shorter
    // form, which reuses the zero terms the pass worked out once.
    if (look.angles.x != 0.0f || look.angles.y != 0.0f || look.angles.z != 0.0f)
        return MakeBillboardMatrix(look, pass.attitude, pass.instanceScale, at);
    return UnturnedQuad(look.size.x, look.size.y, m_birth.offsetX, m_birth.offsetY, pass, at);
}

// BuildBillboard from the view's packed births: the same steps (Look but
// for the turns, the place, the quad matrix), their values to the bit, with
// what the pass shares read once.
[[gnu::flatten]] void CParticle::BuildUnturnedBillboards(std::span<const SParticleLife> lives,
                                                         const SBillboardBirth* births, SParticleShown* shown,
                                                         bool always, const SParticleBillboardPass& pass,
                                                         const SParticleUpdateFrame& shared,
                                                         const CParticleEffectObject& object, bool straightMove)
{
    const float f = pass.frame;
    const float placeFrame = shared.frame;
    // When the update and build passes are at the same frame, the progress computed for the look
    // also serves for the place.
    const bool placeAtFrame = placeFrame == f;
    const SParticleParent emitter = pass.emitter;
    const float firstKey = pass.firstKey;
    const bool sizeOn = object.endSizeEnabled;
    const bool sizeXOn = object.endSizeXEnabled;
    const bool sizeYOn = object.endSizeYEnabled;
    const std::int32_t link = object.emitterLinkType;
    const bool softFogEdge = object.softFogEdge;
    const float depthKey = pass.depthKey;
    const math3d::S3D normal = pass.context->cameraVector;
    CParticleBillboardList& list = *pass.context->billboards;
    const std::uint64_t buildPass = pass.buildPass;
    // This loop works from the packed births and writes the shown records without touching the
    // particles themselves. lives, births and shown are parallel arrays, so index i must mean the
    // same particle in each.
    for (std::size_t i = 0; i < lives.size(); ++i) {
        // The end frame is excluded: a life of 10 to 20 shows at 10 but not at 20. A skipped
        // particle keeps its earlier shown record, whose pass number then no longer matches.
        if (!always && !(f >= lives[i].birth && f < lives[i].end))
            continue;
        const SBillboardBirth& b = births[i];
        const float age = f - b.birthFrame;
        const float p = Progress(b.birthFrame, b.endFrame, f);
        const float s = Interpolate(b.startSize, b.endSize, sizeOn, p);
        const float sx = Interpolate(b.startSizeX, b.endSizeX, sizeXOn, p);
        const float sy = Interpolate(b.startSizeY, b.endSizeY, sizeYOn, p);
        // Angles and size are not filled in: the caller guarantees no turns, and the size goes
        // straight into the quad matrix below.
        SParticleLook look;
        look.age = age;
        look.alpha = AlphaFactor(age, b.fadeIn, b.fadeOut, b.life) * emitter.alpha;
        // The colour lists are looked up by key frame, not by age from 0: with firstKey 5 and age
        // 3 the lookup is at 8.
        look.multiply = Multiply(pass.multiply.At(firstKey + age), emitter.multiply);
        look.add = Add(pass.add.At(firstKey + age), emitter.add);
        // Place(): the update pass's frame, progress and emitter.
        const float placeProgress = placeAtFrame ? p : Progress(b.birthFrame, b.endFrame, placeFrame);
        const math3d::S3D d = placement::Displace(object, straightMove, b.birthFrame, b.speed, b.acceleration,
                                                  b.moveDistance, b.moveCurve, b.direction, placeFrame, placeProgress);
        const math3d::S3D local =
            placement::Locate(link, d, b.spawnPoint, b.spawnOffset, shared.emitter, shared.rotation, shared.basePoint);
        const math3d::S3D at = lanes::DivideByW(lanes::Transform(local.x, local.y, local.z, shared.emitterMatrix));
        // LookAgain needs both the pass number and the place, so they are stored together.
        shown[i] = {buildPass, at};
        b.billboard->Add(look,
                         UnturnedQuad(sx * s * emitter.scale.x, sy * s * emitter.scale.y, b.offsetX, b.offsetY,
                                      pass, at),
                         normal, softFogEdge, depthKey, list);
    }
}

// Fills in everything but the attitude and the world matrix, which callers set themselves. The
// owner must be set, as its curves tell which turns are straight.
void CParticle::Look(SParticleLook& look, const CParticleEffectObject& object, float age, float p,
                     const SParticleParent& emitter, float firstKey, const CParticleColourList& multiply,
                     const CParticleColourList& add) const
{
    const SParticleBirth& b = m_birth;
    look.age = age;
    const float s = Interpolate(b.startSize, b.endSize, object.endSizeEnabled, p);
    const float sx = Interpolate(b.startSizeX, b.endSizeX, object.endSizeXEnabled, p);
    const float sy = Interpolate(b.startSizeY, b.endSizeY, object.endSizeYEnabled, p);
    const float sz = Interpolate(b.startSizeZ, b.endSizeZ, object.endSizeZEnabled, p);
    // The common size multiplies each axis size, then the parent's scale applies: size 2, X size 3
    // and scale 0.5 give 3. The quad ignores Z, but referenced emitters receive it as part of
    // their scale.
    look.size = {sx * s * emitter.scale.x, sy * s * emitter.scale.y, sz * s * emitter.scale.z};
    const bool* straight = m_owner->GetCurves().straightTurn;
    look.angles = {
        Turn(b.startRotationX, b.endRotationX, object.endRotationXEnabled, object.rotationCurveX, straight[0], p),
        Turn(b.startRotationY, b.endRotationY, object.endRotationYEnabled, object.rotationCurveY, straight[1], p),
        Turn(b.startRotationZ, b.endRotationZ, object.endRotationZEnabled, object.rotationCurveZ, straight[2], p),
    };
    look.alpha = GetAlphaFactor(age) * emitter.alpha;
    look.multiply = Multiply(multiply.At(firstKey + age), emitter.multiply);
    look.add = Add(add.At(firstKey + age), emitter.add);
}

void CParticle::ListBillboard(const SParticleDrawContext& context, float depthKey)
{
    SParticleAppearance& look = m_appearance;
    // Expects BuildDraw to have filled in the look and attitude already; the world matrix is the
    // last part of the appearance.
    look.world = MakeBillboardMatrix(look, look.attitude, context.instance->scale, GetWorldPosition());
    const SParticleBillboardDraw draw{m_billboard, look.world, context.cameraVector, look.multiply,
                                      look.add, look.alpha, m_object->softFogEdge, depthKey, look.age};
    // The billboard list takes precedence over the general draw lists. With neither, the
    // appearance is still complete but nothing is listed.
    if (context.billboards)
        m_billboard->Add(draw, *context.billboards);
    else if (context.lists)
        context.lists->billboards.push_back(draw);
}

bool CParticle::BuildDraw(bool viewVisible, const SParticleDrawContext& context, float particleFrame,
                          const SParticleParent& emitter, float depthKey)
{
    // Not being shown is no failure, so this returns true; false is kept for a model or child that
    // fails to build.
    if (!viewVisible || !m_object)
        return true;
    const CParticleEffectObject& object = *m_object;
    const SParticleBirth& b = m_birth;
    const float f = particleFrame;
    const float age = f - b.birthFrame;
    if (!Shows(object, b.birthFrame, b.endFrame, f))
        return true;
    m_shown->pass = m_owner->GetBuildPass();
    // Marks the stored appearance as belonging to this pass, so GetAppearance returns it without
    // calling LookAgain.
    m_lookPass = m_shown->pass;
    m_appearance.attitude = GetAttitude(context, f);
    Look(m_appearance, object, age, GetProgress(f), emitter, ColourKeyOrigin(object),
         CParticleColourList::Multiply(object), CParticleColourList::Add(object));
    const SParticleAppearance& look = m_appearance;

    switch (object.kind) {
    case kObjectBillboard:
        ListBillboard(context, depthKey);
        return true;
    case kObjectPolygon:
        return BuildPolygonObject(context, age);
    case kObjectEmitterReference: {
        // The particle's look becomes the parent of the referenced emitters, with its size as
        // their scale. They run on the particle's age: born at 12 and drawn at frame 20, it builds
        // them at frame 8. The first child that fails stops the rest.
        const SParticleParent parent{look.size, look.multiply, look.add, look.alpha};
        for (const auto& child : m_children) {
            if (!child->BuildDraw(true, context, age, parent))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// The pass's loop body: everything it calls of the particle, its billboard
// and the list is compiled into it.
[[gnu::flatten]] void CParticle::BuildBillboard(const SParticleBillboardPass& pass)
{
    const float f = pass.frame;
    // m_lookPass is left behind on purpose of the pass number alone: the mismatch makes
    // GetAppearance rebuild the look if someone asks.
    m_shown->pass = pass.buildPass;
    const float p = GetProgress(f);
    SParticleLook look;
    Look(look, *m_object, f - m_birth.birthFrame, p, pass.emitter, pass.firstKey, pass.multiply, pass.add);
    const SParticleUpdateFrame& shared = m_owner->GetUpdateFrame();
    // A place already worked out for this update pass is kept as it stands. Otherwise it is
    // computed now, reusing p when both passes are at the same frame.
    if (m_placedPass != shared.pass)
        Place(shared.frame == f ? p : GetProgress(shared.frame));
    m_shown->at = m_worldPosition;
    // The appearance is worked out again when asked for.
    m_billboard->Add(look, PassBillboardMatrix(look, pass, m_shown->at), pass.context->cameraVector,
                     m_object->softFogEdge, pass.depthKey, *pass.context->billboards);
}

void CParticle::LookAgain() const
{
    // Set before the checks, so a look that cannot be rebuilt is not tried again on each call; the
    // older appearance then stays.
    m_lookPass = m_shown->pass;
    const SParticleBillboardPass* pass = m_owner ? &m_owner->GetBillboardPass() : nullptr;
    // The view keeps one billboard pass. If it is not the one that last showed this particle, its
    // attitude and colours would be wrong for it.
    if (!pass || pass->buildPass != m_shown->pass || !m_object)
        return;
    SParticleAppearance& look = m_appearance;
    const float f = pass->frame;
    look.attitude = pass->attitude;
    Look(look, *m_object, f - m_birth.birthFrame, GetProgress(f), pass->emitter, pass->firstKey, pass->multiply,
         pass->add);
    // Uses the place recorded when the quad was drawn, not the current one, which a later update
    // pass may have moved.
    look.world = PassBillboardMatrix(look, *pass, m_shown->at);
}

} // namespace sealengine
