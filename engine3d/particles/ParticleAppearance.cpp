#include "engine3d/core/MotionKeys.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Instance.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>

namespace sealengine {

namespace {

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
    const math3d::S3D x = Cross(v, Negated(s));
    return Rows(x, v, Cross(x, v));
}

float Interpolate(float start, float end, bool enabled, float progress)
{
    return enabled ? start + (end - start) * progress : start;
}

math3d::SFloat4 Multiply(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

math3d::SFloat4 Add(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

} // namespace

float CParticle::GetAlphaFactor(float age) const
{
    const float fadeIn = m_birth.fadeIn;
    const float fadeOut = m_birth.fadeOut;
    const float life = static_cast<float>(m_birth.life);
    float factor = 1.0f;
    if (fadeIn != 0.0f && age < fadeIn)
        factor = age / fadeIn;
    else if (fadeOut != 0.0f && age >= life - fadeOut)
        factor = (life - age) / fadeOut;
    if (!(factor > 0.0f))
        return 0.0f;
    return std::min(factor, 1.0f);
}

math3d::SMatrix CParticle::GetAttitude(const SParticleDrawContext& context, float frame) const
{
    CInstance& instance = *context.instance;
    const math3d::SMatrix camera = Rows(context.cameraRight, context.cameraUp, Negated(context.cameraVector));
    const math3d::S3D& start = m_birth.startDirection;
    math3d::S3D move = context.cameraUp;
    if (start.x != 0.0f || start.y != 0.0f || start.z != 0.0f) {
        math3d::TransformCoord(move, start, instance.GetRotation());
        move = Normalized(move);
    }
    switch (m_object->attitudeType) {
    case kAttitudeNone:
        return instance.GetRotation();
    case kAttitudeCamera:
        return camera;
    case kAttitudeMove:
        return AxisPair(move, context.cameraVector);
    case kAttitudeMoveAndGiven:
        return AxisPair(move, Normalized(m_object->direction));
    case kAttitudeTarget: {
        if (m_targetObjectIndex < 0 || m_targetObjectIndex == m_objectIndex || !context.topLevel)
            return camera;
        for (const auto& view : *context.topLevel) {
            if (view->GetObjectIndex() != m_targetObjectIndex || !view->GetObject())
                continue;
            const SEffectPosition target = view->GetObject()->GetPositionAt(frame);
            const math3d::S3D o = Normalized({m_worldPosition.x - target.x, m_worldPosition.y - target.y,
                                              m_worldPosition.z - target.z});
            const math3d::S3D x = Normalized(Cross(context.cameraUp, o));
            return Rows(x, Cross(o, x), o);
        }
        return camera;
    }
    case kAttitudeMoveAndPath:
        return AxisPair(move, m_birth.pathTangent);
    case kAttitudeEmitter: {
        math3d::SMatrix out;
        math3d::QuaternionToMatrix(out, m_emitterRotation);
        math3d::MatrixMultiply(out, out, instance.GetRotation());
        return out;
    }
    case kAttitudeWorldFlight:
        return AxisPair(m_flightDirection, context.cameraVector);
    default: {
        math3d::SMatrix identity;
        math3d::MatrixIdentity(identity);
        return identity;
    }
    }
}

math3d::SMatrix CParticle::MakeBillboardMatrix(const SParticleDrawContext& context) const
{
    const SParticleAppearance& look = m_appearance;
    const math3d::S3D& k = context.instance->scale;
    math3d::SMatrix world, step;
    math3d::MatrixTranslation(world, {-m_birth.offsetX, -m_birth.offsetY, 0.0f});
    math3d::MatrixScaling(step, {k.x * look.size.x, k.y * look.size.y, 1.0f});
    math3d::MatrixMultiply(world, world, step);
    math3d::MatrixRotationZ(step, look.angles.z);
    math3d::MatrixMultiply(world, world, step);
    math3d::MatrixRotationX(step, look.angles.x);
    math3d::MatrixMultiply(world, world, step);
    math3d::MatrixRotationY(step, look.angles.y);
    math3d::MatrixMultiply(world, world, step);
    math3d::MatrixMultiply(world, world, look.attitude);
    math3d::MatrixTranslation(step, m_worldPosition);
    math3d::MatrixMultiply(world, world, step);
    return world;
}

bool CParticle::BuildDraw(bool viewVisible, const SParticleDrawContext& context, float frame,
                          const SParticleParent& emitter, float depthKey)
{
    m_visible = false;
    if (!viewVisible || !m_object)
        return true;
    const CParticleEffectObject& object = *m_object;
    const SParticleBirth& b = m_birth;
    const float f = GetFrame(frame, *context.instance);
    const float age = f - b.birthFrame;
    const bool drawable = object.kind >= kObjectBillboard && object.kind < kObjectFolder;
    const bool living = object.life.value == 0 || (f >= b.birthFrame && f < b.endFrame);
    if (!drawable || !living)
        return true;
    m_visible = true;
    const float p = GetProgress(f);

    SParticleAppearance& look = m_appearance;
    look.age = age;
    look.attitude = GetAttitude(context, f);
    const float s = Interpolate(b.startSize, b.endSize, object.endSizeEnabled, p);
    const float sx = Interpolate(b.startSizeX, b.endSizeX, object.endSizeXEnabled, p);
    const float sy = Interpolate(b.startSizeY, b.endSizeY, object.endSizeYEnabled, p);
    const float sz = Interpolate(b.startSizeZ, b.endSizeZ, object.endSizeZEnabled, p);
    look.size = {sx * s * emitter.scale.x, sy * s * emitter.scale.y, sz * s * emitter.scale.z};
    look.angles = {
        Interpolate(b.startRotationX, b.endRotationX, object.endRotationXEnabled,
                    EvaluateBezierEasing(object.rotationCurveX, p)),
        Interpolate(b.startRotationY, b.endRotationY, object.endRotationYEnabled,
                    EvaluateBezierEasing(object.rotationCurveY, p)),
        Interpolate(b.startRotationZ, b.endRotationZ, object.endRotationZEnabled,
                    EvaluateBezierEasing(object.rotationCurveZ, p)),
    };
    look.alpha = GetAlphaFactor(age) * emitter.alpha;
    const float firstKey = object.positionKeys.empty() ? 0.0f : static_cast<float>(object.positionKeys.front().frame);
    look.multiply = Multiply(object.GetParticleMultiplyColourAt(firstKey + age), emitter.multiply);
    look.add = Add(object.GetParticleAddColourAt(firstKey + age), emitter.add);

    switch (object.kind) {
    case kObjectBillboard:
        look.world = MakeBillboardMatrix(context);
        if (context.lists)
            context.lists->billboards.push_back({m_billboard.get(), look.world,
                                                 context.cameraVector, look.multiply, look.add, look.alpha,
                                                 object.softFogEdge, depthKey, age});
        return true;
    case kObjectPolygon:
        return BuildPolygonObject(context, age);
    case kObjectEmitterReference: {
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

} // namespace sealengine
