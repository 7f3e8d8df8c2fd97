/*
 * Sets up one particle: Setup clears the old state, checks its arguments, draws the birth values
 * and then loads or builds what the object's kind needs. DrawValues takes its random numbers
 * through CDraws from a generator the caller passes in and stores the results in m_birth. The
 * order of the draws is part of the result, since moving, adding or dropping one shifts the later
 * ones. Rejection sampling takes a varying number of words, so a particle's share of the sequence
 * has no fixed length. The spawn offset and path tangent must be set before the start direction is
 * chosen from them.
 */
#include "engine3d/particles/Particle.h"

#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/MotionObject.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

namespace {

// The numbers are compared with those in the effect object, so their order must not change.
// Standard has no case of its own in SpawnShape and, like an unknown number, gives no offset and
// takes no draw.
enum ESpawnShape : std::int32_t { kSpawnStandard, kSpawnSphere, kSpawnPlane, kSpawnBox, kSpawnCylinder };
enum ESpawnRandom : std::int32_t { kUniform, kCentre, kCentreStrong, kEdge, kEdgeStrong };
enum EDirection : std::int32_t {
    kDirectionRandom,
    kDirectionGiven,
    kDirectionEmitter,
    kDirectionEmitterOpposite,
    kDirectionEmitterSpace,
    kDirectionPlane,
    kDirectionSpawn
};
enum EGoal : std::int32_t { kGoalNone, kGoalEmitter };
constexpr std::int32_t kAttitudeTarget = 4;
// Rejection sampling gives up after this many tries.
constexpr int kTries = 100;

math3d::S3D Normalized(const math3d::S3D& v)
{
    math3d::S3D out;
    math3d::Normalize(out, v);
    return out;
}

// Every draw of a particle goes through one generator in a fixed order, so
// each helper here takes its words exactly where the order says.
class CDraws {
public:
    explicit CDraws(math::CGFSRRand& random) : m_random(random) {}

    float Uniform() { return m_random.NextFloat(); }
    float Signed() { return 2.0f * Uniform() - 1.0f; }
    float Range(const FloatRange& range) { return range.Draw(m_random); }
    std::int32_t Range(const IntRange& range) { return range.Draw(m_random); }

    // With draws from 0 to 1 the point lies in a cube centred on zero, so directions towards the
    // cube's corners come up more often than those along its axes. One statement per axis fixes
    // which word becomes which coordinate.
    math3d::S3D RandomDirection()
    {
        const float x = Uniform() - 0.5f;
        const float y = Uniform() - 0.5f;
        const float z = Uniform() - 0.5f;
        return Normalized({x, y, z});
    }

    // The radial distribution: the magnitude the spawn random type draws,
    // or a negative value for none.
    float Magnitude(std::int32_t type)
    {
        // With each draw at 0.5, centre gives 0.25, strong centre 0.125, edge 0.75 and strong edge
        // 0.875. The strong types take three words, the other two take two and the default takes
        // none.
        switch (type) {
        case kCentre: {
            const float u1 = Uniform();
            return u1 * Uniform();
        }
        case kCentreStrong: {
            const float u1 = Uniform();
            const float u2 = Uniform();
            return u1 * u2 * Uniform();
        }
        case kEdge: {
            const float u1 = Uniform();
            return 1.0f - u1 * Uniform();
        }
        case kEdgeStrong: {
            const float u1 = Uniform();
            const float u2 = Uniform();
            return 1.0f - u1 * u2 * Uniform();
        }
        default:
            return -1.0f;
        }
    }

    // v scaled to the drawn magnitude; s is its squared length.
    math3d::S3D Shape(math3d::S3D v, std::int32_t type)
    {
        // Drawn before the length is looked at, so a zero vector takes the same words. The
        // magnitude replaces the length: a point at 0.9 with magnitude 0.25 ends at 0.25 along the
        // same line, and a zero vector stays zero.
        const float m = Magnitude(type);
        if (m < 0.0f)
            return v;
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.0f)
            v = {v.x / length * m, v.y / length * m, v.z / length * m};
        return v;
    }

    // Keeps the sign and redraws the size: -0.6 with a magnitude of 0.25 becomes -0.25.
    float ShapeAxis(float value, std::int32_t type) { return Shape({value, 0.0f, 0.0f}, type).x; }

    // Tries points in a cube until one lies in the unit sphere, then shapes and scales it. Each
    // try costs three words. Without a hit it gives a point on the X axis at the full radius and
    // draws no magnitude.
    math3d::S3D SpherePoint(float radius, std::int32_t type)
    {
        for (int i = 0; i < kTries; ++i) {
            const float x = Signed();
            const float y = Signed();
            const float z = Signed();
            if (x * x + y * y + z * z <= 1.0f) {
                const math3d::S3D p = Shape({x, y, z}, type);
                return {p.x * radius, p.y * radius, p.z * radius};
            }
        }
        return {radius, 0.0f, 0.0f};
    }

    math3d::S3D PlanePoint(float radius, std::int32_t type)
    {
        for (int i = 0; i < kTries; ++i) {
            const float x = Signed();
            const float z = Signed();
            if (x * x + z * z <= 1.0f) {
                const math3d::S3D p = Shape({x, 0.0f, z}, type);
                return {p.x * radius, p.y * radius, p.z * radius};
            }
        }
        return {radius, 0.0f, 0.0f};
    }

    math3d::S3D SpawnShape(const CParticleEffectObject& object)
    {
        const float d0 = object.spawnDistance;
        const float d1 = object.spawnDistance1;
        const float d2 = object.spawnDistance2;
        const std::int32_t type = object.spawnRandomType;
        switch (object.spawnPositionType) {
        case kSpawnSphere:
            return SpherePoint(d0, type);
        case kSpawnPlane:
            return PlanePoint(d0, type);
        case kSpawnBox: {
            // All three coordinates are drawn before any is shaped; shaping each one at once would
            // hand the words out differently.
            float x = Signed();
            float y = Signed();
            float z = Signed();
            x = ShapeAxis(x, type);
            y = ShapeAxis(y, type);
            z = ShapeAxis(z, type);
            return {d0 * x / 2.0f, d1 * y / 2.0f, d2 * z / 2.0f};
        }
        case kSpawnCylinder: {
            const float y = ShapeAxis(Signed(), type);
            const math3d::S3D plane = PlanePoint(d0, type);
            // Unlike the box, which is centred, the cylinder stands on its origin: y from -1 to 1
            // becomes 0 to d1.
            return {plane.x, y * d1 / 2.0f + d1 / 2.0f, plane.z};
        }
        default:
            return {};
        }
    }

    // A random direction within angle degrees of v (the Y axis turned onto
    // v), its z scaled; v itself when the angle is not positive or no try
    // falls within it.
    math3d::S3D Cone(const math3d::S3D& v, float angle, float zScale)
    {
        if (!(angle > 0.0f))
            return v;
        math3d::SFloat4 q{0.0f, 0.0f, 0.0f, 1.0f};
        // Half-angle quaternion from Y to v, which must have unit length: e is twice the cosine of
        // half the angle, and (v.z, 0, -v.x) is the cross product of Y and v. For v = (1, 0, 0), e
        // is about 1.414 and q about (0, 0, -0.707, 0.707), a quarter turn about Z.
        const float e = std::sqrt(2.0f * v.y + 2.0f);
        if (e != 0.0f)
            q = {v.z / e, 0.0f, -v.x / e, e / 2.0f};
        const float k = std::cos(angle * math3d::kDegreesToRadians);
        for (int i = 0; i < kTries; ++i) {
            math3d::S3D r = RandomDirection();
            // Measured before the turn, where the cone stands around Y: an angle of 60 degrees
            // accepts y from 0.5 up. A narrow cone is seldom hit, so it can use up its tries and
            // three words for each.
            if (r.y >= k) {
                // Scaled after the test and not normalised again, so the result can have another
                // length than 1; a scale of 0 flattens the cone.
                r.z *= zScale;
                math3d::SMatrix turn;
                math3d::QuaternionToMatrix(turn, q);
                math3d::S3D out;
                math3d::TransformCoord(out, r, turn);
                return out;
            }
        }
        return v;
    }

private:
    math::CGFSRRand& m_random;
};

math3d::S3D Cross(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

math3d::S3D StartDirection(const CParticleEffectObject& object, const SParticleBirth& birth, CDraws& draws)
{
    const float angle = object.directionAngle;
    const float zScale = object.directionAngleZScale;
    const math3d::S3D given = Normalized(object.direction);
    switch (object.directionType) {
    case kDirectionGiven:
        return draws.Cone(given, angle, zScale);
    case kDirectionEmitter:
        return draws.Cone(birth.pathTangent, angle, zScale);
    case kDirectionEmitterOpposite: {
        const math3d::S3D& t = birth.pathTangent;
        return draws.Cone({-t.x, -t.y, -t.z}, angle, zScale);
    }
    case kDirectionEmitterSpace: {
        // The cone is laid out in the emitter's own space and turned afterwards, by the object's
        // rotation at the birth frame.
        const math3d::S3D cone = draws.Cone(given, angle, zScale);
        math3d::SMatrix turn;
        math3d::QuaternionToMatrix(turn, object.GetRotationAt(birth.birthFrame));
        math3d::S3D out;
        math3d::TransformCoord(out, cone, turn);
        return out;
    }
    case kDirectionPlane: {
        // The cross product is at right angles to the given direction, so that direction acts as
        // the normal of the plane.
        const math3d::S3D random = draws.RandomDirection();
        return draws.Cone(Normalized(Cross(given, random)), angle, zScale);
    }
    case kDirectionSpawn:
        // Points away from the emitter's position on its path, ignores the angle and takes no
        // draw.
        return Normalized(birth.spawnOffset);
    default:
        return draws.RandomDirection();
    }
}

} // namespace

CParticle::CParticle()
{
    math3d::MatrixIdentity(m_latchedMatrix);
    math3d::MatrixIdentity(m_appearance.attitude);
}

CParticle::~CParticle() = default;

void CParticle::Reset()
{
    ReleasePolygonObject();
    m_billboard = nullptr;
    m_children.clear();
    m_object.reset();
    m_objectIndex = -1;
    m_goalEmitterIndex = -1;
    m_targetObjectIndex = -1;
    m_latched = false;
    m_lookPass = 0;
    m_placedPass = 0;
}

bool CParticle::Setup(const CParticleEmitterView& owner, int objectIndex, int index, int count,
                      math::CGFSRRand& random, const std::shared_ptr<const CParticleEffectObject>& object,
                      const SParticleSlot& slot, SParticleSetup& setup)
{
    Reset();
    m_owner = &owner;
    m_shown = slot.shown;
    if (!m_shown)
        return false;
    *m_shown = {};
    if (!setup.effect || objectIndex < 0 || objectIndex >= setup.effect->GetObjectCount() || !object)
        return false;
    m_objectIndex = objectIndex;
    m_object = object;
    // Comes before the kinds load anything, so a failed load takes the same words as a good one
    // and does not shift the draws that follow.
    DrawValues(index, count, random);
    if (m_object->goalType == kGoalEmitter)
        m_goalEmitterIndex = setup.effect->FindObjectIndexByName(m_object->goalEmitterName);
    if (m_object->attitudeType == kAttitudeTarget)
        m_targetObjectIndex = setup.effect->FindObjectIndexByName(m_object->targetName);
    switch (m_object->kind) {
    case kObjectBillboard:
        m_billboard = slot.billboard;
        return m_billboard && m_billboard->LoadTextures(*setup.effect, objectIndex, setup.textures);
    case kObjectPolygon:
        return LoadPolygonObject(*setup.effect, setup);
    case kObjectEmitterReference:
        return SetupReferencedEmitters(setup);
    case kObjectBoneStretch:
    case kObjectCamera:
    case kObjectCameraShake:
    case kObjectFolder:
        return true;
    default:
        return false;
    }
}

void CParticle::DrawValues(int index, int count, math::CGFSRRand& random)
{
    const CParticleEffectObject& object = *m_object;
    SParticleBirth& b = m_birth;
    CDraws draws(random);

    // Spreads the births evenly over the position keys: with keys from frame 10 to 50 and five
    // particles, index 1 gives f = 0.25 and birth frame 20; a life of 30 then ends at frame 50. A
    // lone particle is born at the first key, without dividing by zero.
    const float f = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    const std::int32_t first = object.positionKeys.empty() ? 0 : object.positionKeys.front().frame;
    const std::int32_t last = object.GetLastPositionKeyFrame();
    b.life = draws.Range(object.life);
    // The span in 64 bits: keys at both ends of the int range do not wrap.
    const float span = static_cast<float>(static_cast<std::int64_t>(last) - first);
    b.birthFrame = span * f + static_cast<float>(first);
    b.endFrame = b.birthFrame + static_cast<float>(b.life);

    const SEffectPosition at = object.GetPositionAt(b.birthFrame);

    b.startSize = draws.Range(object.startSize);
    b.endSize = draws.Range(object.endSize);
    b.startSizeX = draws.Range(object.startSizeX);
    b.endSizeX = draws.Range(object.endSizeX);
    b.startSizeY = draws.Range(object.startSizeY);
    b.endSizeY = draws.Range(object.endSizeY);
    b.startSizeZ = draws.Range(object.startSizeZ);
    b.endSizeZ = draws.Range(object.endSizeZ);

    b.offsetX = draws.Range(object.offsetX);
    b.offsetY = draws.Range(object.offsetY);
    b.offsetZ = draws.Range(object.offsetZ);

    const float turn = at.revolutionAngle * math3d::kDegreesToRadians;
    // A radius of 2 at 90 degrees gives about (0, 0, -2). The spawn shape is added on top, so both
    // feed the direction of kDirectionSpawn.
    b.spawnOffset = {at.revolutionRadius * std::cos(turn), 0.0f, -at.revolutionRadius * std::sin(turn)};
    const math3d::S3D shape = draws.SpawnShape(object);
    b.spawnOffset = {b.spawnOffset.x + shape.x, b.spawnOffset.y + shape.y, b.spawnOffset.z + shape.z};

    b.spawnPoint = {at.x + b.spawnOffset.x, at.y + b.spawnOffset.y, at.z + b.spawnOffset.z};
    b.pathTangent = object.GetMoveDirectionAt(b.birthFrame);

    b.startDirection = StartDirection(object, b, draws);

    // A word the order has always taken and nothing uses; taking it keeps
    // every later draw where the effects were made with.
    draws.Uniform();

    b.speed = draws.Range(object.speed);
    b.acceleration = draws.Range(object.acceleration);
    b.moveDistance = draws.Range(object.moveDistance);
    b.moveCurve = draws.Range(object.moveCurve);

    b.startRotationX = draws.Range(object.startRotationX);
    b.endRotationX = draws.Range(object.endRotationX);
    b.startRotationY = draws.Range(object.startRotationY);
    b.endRotationY = draws.Range(object.endRotationY);
    b.startRotationZ = draws.Range(object.startRotationZ);
    b.endRotationZ = draws.Range(object.endRotationZ);

    b.fadeIn = std::max(draws.Range(object.alphaFadeIn), 0.0f);
    b.fadeOut = std::max(draws.Range(object.alphaFadeOut), 0.0f);
}

bool CParticle::SetupReferencedEmitters(SParticleSetup& setup)
{
    const CParticleEffect& effect = *setup.effect;
    const int referenced = effect.FindObjectIndexByName(m_object->referenceEmitter);
    // A reference back to an object the chain already shows would repeat
    // it without end.
    const auto isAncestor = [&](int index) {
        return index == m_objectIndex ||
               std::find(setup.ancestors.begin(), setup.ancestors.end(), index) != setup.ancestors.end();
    };
    // An object already in the chain is skipped as a success, so the rest of a folder is still set
    // up. Only a child whose own Setup fails makes the whole particle fail.
    const auto addChild = [&](int index) {
        if (isAncestor(index))
            return true;
        auto child = std::make_unique<CParticleEmitterView>();
        if (!child->Setup(index, setup))
            return false;
        m_children.push_back(std::move(child));
        return true;
    };
    if (referenced < 0 || referenced == m_objectIndex)
        return true;
    const CParticleEffectObject& target = *effect.GetObject(referenced);
    if (target.kind != kObjectFolder)
        return addChild(referenced);
    // A folder's members are taken from the objects right after it, up to the first with another
    // parent: for a folder at 2 with members 3 and 4, object 5 ends the walk.
    for (int i = referenced + 1; i < effect.GetObjectCount(); ++i) {
        if (effect.GetObject(i)->parentFolderUID != target.uid)
            return true;
        if (!addChild(i))
            return false;
    }
    return true;
}

} // namespace sealengine
