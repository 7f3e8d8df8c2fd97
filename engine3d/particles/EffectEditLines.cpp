/*
 * Builds the coloured line segments that show an effect's setup and its live particles while it is
 * edited. CollectEffectEditLines fills one list in two passes: first the objects, with key
 * markers, path, emitter place, cone and spawn shape, then the emitter views, going down through
 * particles, child emitters and loop copies. The helpers append to the list they are given and
 * keep no state between calls. Boxes and circles are laid out around the origin, turned, and then
 * moved into place.
 */
#include "engine3d/particles/EffectEditLines.h"

#include "engine3d/particles/EffectKeyEvaluation.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/particles/SaturatedTrunc.h"
#include "engine3d/scene/DebugLineShapes.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sealengine {
namespace {

// The numbers follow the word order of kSpawnPositionTypes, as kDirectionGiven and kAttitudeTarget
// follow kDirectionTypes and kAttitudeTypes; a reordered list must be matched here.
enum ESpawnShape : std::int32_t { kSpawnSphere = 1, kSpawnPlane = 2, kSpawnBox = 3, kSpawnCylinder = 4 };
constexpr std::int32_t kDirectionGiven = 1;
constexpr std::int32_t kAttitudeTarget = 4;
constexpr int kCirclePoints = 20;
// A full turn in radians divided by kCirclePoints, 6.2831853 / 20. Change both together, or the
// circles no longer close evenly.
constexpr float kCircleStep = 0.31415927f;
constexpr float kDegreesToRadians = 0.017453292f;

std::uint32_t Colour(float r, float g, float b)
{
    return math3d::FloatColorToARGB({r, g, b, 1.0f});
}

const std::uint32_t kWhite = Colour(1.0f, 1.0f, 1.0f);
const std::uint32_t kBezierKey = Colour(0.0f, 0.8f, 0.8f);
const std::uint32_t kEmitter = Colour(1.0f, 1.0f, 0.0f);
const std::uint32_t kCone = Colour(1.0f, 0.5f, 1.0f);
const std::uint32_t kShape = Colour(0.3f, 0.75f, 0.85f);
const std::uint32_t kHighlight = Colour(0.4f, 0.4f, 1.0f);

math3d::S3D Add(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

math3d::S3D Sub(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

math3d::S3D Scaled(const math3d::S3D& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

math3d::S3D PointOf(const SEffectPosition& p)
{
    return {p.x, p.y, p.z};
}

math3d::SMatrix RotationOf(const math3d::SFloat4& q)
{
    math3d::SMatrix m;
    math3d::QuaternionToMatrix(m, q);
    return m;
}

void AddLine(std::vector<SDebugLine>& lines, const math3d::S3D& a, const math3d::S3D& b, std::uint32_t colour)
{
    lines.push_back({a, colour, b, colour});
}

// Joins the points in a closed loop.
void AddLoop(std::vector<SDebugLine>& lines, const math3d::S3D* points, int count, std::uint32_t colour)
{
    // The remainder leads the last point back to the first: with four points, k = 3 joins point 3
    // to point 0.
    for (int k = 0; k < count; ++k)
        AddLine(lines, points[k], points[(k + 1) % count], colour);
}

math3d::S3D Placed(const math3d::S3D& offset, const math3d::SMatrix& turn, const math3d::S3D& at)
{
    // The turn comes before the move, so the offset swings around its own origin and not around
    // the world's.
    math3d::S3D turned;
    math3d::TransformCoord(turned, offset, turn);
    return Add(at, turned);
}

// The twelve edges of a box of the edges, turned and moved.
void AddBox(std::vector<SDebugLine>& lines, const math3d::S3D& edges, const math3d::SMatrix& turn,
            const math3d::S3D& at, std::uint32_t colour)
{
    std::array<math3d::S3D, 8> corners;
    for (int k = 0; k < 8; ++k) {
        // The three low bits of k choose the side on x, y and z: corner 5, binary 101, lies at +x,
        // -y, +z. Half of each edge goes to either side, so the box is centred on its place.
        const math3d::S3D offset{(k & 1 ? 0.5f : -0.5f) * edges.x, (k & 2 ? 0.5f : -0.5f) * edges.y,
                                 (k & 4 ? 0.5f : -0.5f) * edges.z};
        corners[static_cast<std::size_t>(k)] = Placed(offset, turn, at);
    }
    for (int k = 0; k < 8; ++k) {
        // An edge joins two corners that differ in one bit. Drawing only from the corner where the
        // bit is clear gives each edge once, 8 * 3 / 2 = 12 lines; corner 5, for example, draws
        // only to corner 7.
        for (int bit : {1, 2, 4}) {
            if (!(k & bit))
                AddLine(lines, corners[static_cast<std::size_t>(k)], corners[static_cast<std::size_t>(k | bit)], colour);
        }
    }
}

// A box with a frame standing off its back face, the way the camera looks.
void AddCameraSymbol(std::vector<SDebugLine>& lines, float size, const math3d::SMatrix& turn, const math3d::S3D& at,
                     std::uint32_t colour)
{
    AddBox(lines, {size, size, size}, turn, at, colour);
    math3d::S3D near[4], far[4];
    // The signs go round the square, so the loop through the far points draws its sides and not
    // its diagonals. For size 0.2 the near points lie 0.05 off the axis at z = -0.1, on the box's
    // back face, and the far ones 0.1 off at z = -0.15.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        near[k] = Placed({signs[k][0] * 0.25f * size, signs[k][1] * 0.25f * size, -0.5f * size}, turn, at);
        far[k] = Placed({signs[k][0] * 0.5f * size, signs[k][1] * 0.5f * size, -0.75f * size}, turn, at);
    }
    AddLoop(lines, far, 4, colour);
    for (int k = 0; k < 4; ++k)
        AddLine(lines, near[k], far[k], colour);
}

// Twenty points of the radius in the turned XZ plane around the centre.
void AddCircle(std::vector<SDebugLine>& lines, float radius, const math3d::SMatrix& turn, const math3d::S3D& centre,
               std::uint32_t colour)
{
    math3d::S3D points[kCirclePoints];
    for (int n = 0; n < kCirclePoints; ++n) {
        const float angle = static_cast<float>(n) * kCircleStep;
        points[n] = Placed({radius * std::cos(angle), 0.0f, radius * std::sin(angle)}, turn, centre);
    }
    AddLoop(lines, points, kCirclePoints, colour);
}

void AddMarker(std::vector<SDebugLine>& lines, const CParticleEffectObject& object, float size,
               const math3d::SMatrix& turn, const math3d::S3D& at, std::uint32_t colour)
{
    if (object.kind == kObjectCamera)
        AddCameraSymbol(lines, size, turn, at, colour);
    else
        AddBox(lines, {size, size, size}, turn, at, colour);
}

// The turn of the object at a key's frame: its rotation list, or the look
// towards its target; a camera's turn is taken the other way round.
math3d::SMatrix KeyTurn(const CParticleEffect& effect, const CParticleEffectObject& object, float frame,
                        const math3d::S3D& at)
{
    // A target name that finds no object falls through to the rotation list, so the marker still
    // gets a turn.
    if (object.attitudeType == kAttitudeTarget) {
        if (const CParticleEffectObject* target = effect.GetObject(effect.FindObjectIndexByName(object.targetName)))
            return EffectLookAt({at.x, at.y, at.z}, target->GetPositionAt(frame));
    }
    math3d::SFloat4 q = object.GetRotationAt(frame);
    // Negating x, y and z of a unit quaternion gives the opposite rotation. The look towards a
    // target returns earlier and is not reversed.
    if (object.kind == kObjectCamera)
        q = {-q.x, -q.y, -q.z, q.w};
    return RotationOf(q);
}

// Turns the Y axis onto the unit direction by the shortest way.
math3d::SMatrix YOnto(const math3d::S3D& d)
{
    // Rounding can push y slightly past 1, for which acos would give NaN.
    const float c = std::clamp(d.y, -1.0f, 1.0f);
    // The cross product of the Y axis and d, which is the axis of the shortest turn. For d = (1,
    // 0, 0) it is (0, 0, -1), with an angle of 90 degrees.
    math3d::S3D axis{d.z, 0.0f, -d.x};
    const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    // The cross product vanishes when d lies along Y. Upwards the angle is 0 and the axis does not
    // matter; downwards a half turn about X, or about any other axis square to Y, reverses Y.
    if (length == 0.0f)
        axis = {1.0f, 0.0f, 0.0f};
    else
        axis = Scaled(axis, 1.0f / length);
    const float half = std::acos(c) * 0.5f;
    const float s = std::sin(half);
    return RotationOf({axis.x * s, axis.y * s, axis.z * s, std::cos(half)});
}

void AddDirectionCone(std::vector<SDebugLine>& lines, const CParticleEffectObject& object, const math3d::S3D& at)
{
    math3d::S3D d;
    math3d::Normalize(d, object.direction);
    const math3d::SMatrix turn = YOnto(d);
    AddAxisArrowLines(lines, at, turn);
    const float angle = object.directionAngle;
    // The arrow is already drawn, so only the cone is left out. At 0 the ring would shrink to a
    // point, and at 90 the tangent below has no finite value; written this way round, the test
    // turns away NaN too.
    if (!(angle > 0.0f && angle < 90.0f))
        return;
    // The cone of start directions: its apex at the emitter, its ring one
    // unit along the direction, squeezed along its own z.
    math3d::SMatrix squeeze, shape;
    math3d::MatrixScaling(squeeze, {1.0f, 1.0f, object.directionAngleZScale});
    math3d::MatrixMultiply(shape, squeeze, turn);
    // The ring lies one unit from the apex, so its radius is the tangent of the angle: 1 at 45
    // degrees.
    AddConeLines(lines, Add(at, d), std::tan(angle * kDegreesToRadians), -1.0f, kCone, shape);
}

void AddSpawnShape(std::vector<SDebugLine>& lines, const CParticleEffectObject& object, const math3d::SMatrix& turn,
                   const math3d::S3D& at)
{
    // A radius for the sphere, the plane and the cylinder, but a full edge length for the box,
    // which reaches r / 2 to either side. Types without a case, 0 among them, draw nothing.
    const float r = object.spawnDistance;
    switch (object.spawnPositionType) {
    case kSpawnSphere: {
        // AddCircle draws in the XZ plane, so quarter turns about Z and X bring the circle into
        // the YZ and XY planes. Each has the colour of the axis it stands square to: red for X,
        // green for Y, blue for Z.
        math3d::SMatrix plane, turned;
        math3d::MatrixRotationZ(plane, 90.0f);
        math3d::MatrixMultiply(turned, plane, turn);
        AddCircle(lines, r, turned, at, Colour(1.0f, 0.25f, 0.25f));
        AddCircle(lines, r, turn, at, Colour(0.0f, 0.8f, 0.0f));
        math3d::MatrixRotationX(plane, 90.0f);
        math3d::MatrixMultiply(turned, plane, turn);
        AddCircle(lines, r, turned, at, Colour(0.4f, 0.4f, 1.0f));
        break;
    }
    case kSpawnPlane:
        AddCircle(lines, r, turn, at, kShape);
        break;
    case kSpawnBox:
        AddBox(lines, {r, object.spawnDistance1, object.spawnDistance2}, turn, at, kShape);
        break;
    case kSpawnCylinder: {
        const float h = object.spawnDistance1;
        AddCircle(lines, r, turn, at, kShape);
        AddCircle(lines, r, turn, Add(at, {0.0f, h, 0.0f}), kShape);
        for (const math3d::S3D& side : {math3d::S3D{r, 0, 0}, math3d::S3D{-r, 0, 0}, math3d::S3D{0, 0, r},
                                        math3d::S3D{0, 0, -r}}) {
            const math3d::S3D foot = Add(at, side);
            AddLine(lines, foot, Add(foot, {0.0f, h, 0.0f}), kShape);
        }
        break;
    }
    default:
        break;
    }
}

void AddObjectLines(std::vector<SDebugLine>& lines, const CParticleEffect& effect, const CParticleEffectObject& object,
                    float frame)
{
    const std::vector<SPositionKey>& keys = object.positionKeys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const float keyFrame = static_cast<float>(keys[i].frame);
        const math3d::S3D at{keys[i].x, keys[i].y, keys[i].z};
        // Neighbouring cubic segments share their end key. While no key holds, the curve therefore
        // passes through keys 0, 3, 6 and so on, and the white keys between them only pull on it.
        const std::uint32_t colour = object.moveType == kMoveBezier && i % 3 == 0 ? kBezierKey : kWhite;
        AddMarker(lines, object, 0.1f, KeyTurn(effect, object, keyFrame, at), at, colour);
        // The keys are joined by straight lines for Bezier paths as well, which shows the control
        // polygon and not the curve.
        if (i > 0)
            AddLine(lines, {keys[i - 1].x, keys[i - 1].y, keys[i - 1].z}, at, kWhite);
    }

    const math3d::S3D at = PointOf(object.GetPositionAt(frame));
    const math3d::SMatrix turn = KeyTurn(effect, object, frame, at);
    // An object with fewer than two keys has no path to travel and shows only its key marker.
    // Twice the size of a key marker, this one stays visible when it sits on a key.
    if (keys.size() >= 2 && static_cast<float>(keys.front().frame) <= frame &&
        frame <= static_cast<float>(keys.back().frame))
        AddMarker(lines, object, 0.2f, turn, at, kEmitter);
    // The cone shows only during the first key's frame, or frame 0 without keys. The fraction is
    // dropped before comparing, so with a first key at 10 it still shows at 10.7.
    const std::int32_t first = keys.empty() ? 0 : keys.front().frame;
    if (object.directionType == kDirectionGiven && SaturatedTrunc(frame) == first)
        AddDirectionCone(lines, object, at);
    AddSpawnShape(lines, object, turn, at);
}

bool ParticlesMarked(const CParticleEffect& effect, int objectIndex)
{
    // Flag 0 governs the particles, flag 1 the path lines and flag 2 the highlight colour of the
    // outlines.
    return effect.CheckFolderChain(objectIndex, [](const CParticleEffectObject& o) { return o.editorFlags[0]; });
}

// Declared ahead because the two functions call each other: a particle may hold emitter views,
// which hold particles again.
void AddEmitterParticleLines(std::vector<SDebugLine>& lines, const CParticleEffect& effect,
                             const CParticleEmitterView& view, const math3d::S3D& up);

void AddParticleLines(std::vector<SDebugLine>& lines, const CParticleEffect& effect, const CParticle& particle,
                      const math3d::S3D& up)
{
    const CParticleEffectObject* object = particle.GetObject();
    if (!particle.IsVisible() || !object)
        return;
    // Such a particle has no outline of its own; its child views are drawn instead, each subject
    // to its own object's mark.
    if (object->kind == kObjectEmitterReference) {
        for (const auto& child : particle.GetChildren())
            AddEmitterParticleLines(lines, effect, *child, up);
        return;
    }
    if (object->kind != kObjectBillboard)
        return;
    const std::uint32_t colour = object->editorFlags[2] ? kHighlight : kWhite;
    const math3d::SMatrix& world = particle.GetAppearance().world;
    const math3d::S3D quad[4] = {CParticleBillboard::Corner(-1, 1, world), CParticleBillboard::Corner(1, 1, world),
                                 CParticleBillboard::Corner(1, -1, world), CParticleBillboard::Corner(-1, -1, world)};
    AddLoop(lines, quad, 4, colour);
    const math3d::S3D& centre = particle.GetWorldPosition();
    // The cross at the centre follows the quad's width and height edges and so turns and stretches
    // with it. An arm of an eighth to each side makes it a quarter of the edge long: 1 for a width
    // of 4.
    for (const math3d::S3D& edge : {Sub(quad[1], quad[0]), Sub(quad[3], quad[0])}) {
        const math3d::S3D arm = Scaled(edge, 0.125f);
        AddLine(lines, Sub(centre, arm), Add(centre, arm), colour);
    }
    AddDirectionArrowLines(lines, centre, particle.GetFlightDirection(), up);
}

void AddEmitterParticleLines(std::vector<SDebugLine>& lines, const CParticleEffect& effect,
                             const CParticleEmitterView& view, const math3d::S3D& up)
{
    // Returning here also leaves out the loop copies and any emitters held by this view's
    // particles.
    if (!ParticlesMarked(effect, view.GetObjectIndex()))
        return;
    for (const auto& particle : view.GetParticles())
        AddParticleLines(lines, effect, *particle, up);
    for (const auto& copy : view.GetLoopCopies())
        AddEmitterParticleLines(lines, effect, *copy, up);
}

} // namespace

std::vector<SDebugLine> CollectEffectEditLines(const CParticleEffect& effect, const EmitterViewList& topLevel,
                                               float frame, const math3d::S3D& up)
{
    std::vector<SDebugLine> lines;
    for (const CParticleEffectObject& object : effect.GetObjects()) {
        // The visible switch counts only for the path lines; the particles of the second pass are
        // chosen by flag 0 and their own visibility.
        if (object.editorFlags[1] && object.visible)
            AddObjectLines(lines, effect, object, frame);
    }
    for (const auto& view : topLevel)
        AddEmitterParticleLines(lines, effect, *view, up);
    return lines;
}

} // namespace sealengine
