/*
 * Gives a particle a polygon model as its shape, with a skeleton and an optional motion, then
 * poses, places and tints it for each draw. Loading works on local objects and hands them over
 * once no failure can follow, so the model, skeleton and polygon data are present together or not
 * at all. The drawing methods therefore test only the model. Load before building; loading again
 * releases the earlier objects first.
 */
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/MotionObject.h"
#include "foundation/common/PathString.h"

namespace sealengine {

// The motion entry's flag and first frame go with the objects, so that a later load without a
// matching entry counts from frame 0.
void CParticle::ReleasePolygonObject()
{
    m_model.reset();
    m_motion.reset();
    m_skeleton.reset();
    m_polyData = {};
    m_hasMotionEntry = false;
    m_motionFirstFrame = 0.0f;
}

bool CParticle::LoadPolygonObject(const CParticleEffect& effect, SParticleSetup& setup)
{
    ReleasePolygonObject();
    const CParticleEffectObject& object = *m_object;
    // An object without a polygon is a success that leaves the particle without a model.
    if (object.polygon.empty())
        return true;
    if (!setup.resources)
        return false;
    const std::string name = AddBackslash(effect.GetName()) + object.polygon;
    common::CCountedRef<CPolyData> data = setup.resources->GetPolyData(name, false);
    if (!data)
        return false;
    auto skeleton = std::make_unique<CSkeleton>();
    if (!skeleton->Build(data.Get(), setup.resources))
        return false;
    auto model = std::make_unique<CMotionObject>(setup.resources, setup.surfaces);
    if (!model->Create(data, false))
        return false;
    // An entry whose motion does not load still sets the first frame, which the colour and texture
    // tracks use; only the skeleton's pose needs both the entry and the motion.
    if (const SPolyMotionEntry* entry = FindPolyMotionEntry(data->GetMotionEntries(), object.motion)) {
        m_hasMotionEntry = true;
        m_motionFirstFrame = entry->frameStart;
        auto motion = std::make_unique<CMotionRef>(setup.resources);
        // A motion that does not load leaves the particle still.
        if (motion->Load(name, entry->motionName) && motion->IsLoaded())
            m_motion = std::move(motion);
    }
    m_polyData = std::move(data);
    m_skeleton = std::move(skeleton);
    m_model = std::move(model);
    return true;
}

// True also when there is nothing to build; false comes only from a failed model update.
bool CParticle::BuildPolygonObject(const SParticleDrawContext& context, float age)
{
    if (!m_model || !context.engine)
        return true;
    CInstance& instance = *context.instance;
    const CParticleEffectObject& object = *m_object;
    const SParticleAppearance& look = m_appearance;
    // Age counts from the entry's first frame: an entry starting at 30 and an age of 12.5 give
    // frame 42.5.
    const float frame = m_motionFirstFrame + age;
    if (m_motion && m_hasMotionEntry)
        m_skeleton->ApplyMotion(frame, *m_motion, context.elapsed);

    CObjectTransform& transform = m_model->GetTransform();
    const math3d::S3D& at = GetWorldPosition();
    transform.SetPosition({at.x + m_birth.offsetX, at.y + m_birth.offsetY, at.z + m_birth.offsetZ});
    // Matrix products do not commute, so the order Y, X, Z, then the attitude decides how the
    // particle is turned.
    math3d::SMatrix rotation, step;
    math3d::MatrixRotationY(rotation, look.angles.y);
    math3d::MatrixRotationX(step, look.angles.x);
    math3d::MatrixMultiply(rotation, rotation, step);
    math3d::MatrixRotationZ(step, look.angles.z);
    math3d::MatrixMultiply(rotation, rotation, step);
    math3d::MatrixMultiply(rotation, rotation, look.attitude);
    m_model->SetRotation(rotation);
    const math3d::S3D& k = instance.scale;
    transform.SetScale({k.x * look.size.x, k.y * look.size.y, k.z * look.size.z});

    const math3d::SFloat4& d = instance.diffuse;
    const math3d::SFloat4& a = instance.ambient;
    // The instance's diffuse scales and its ambient adds: diffuse 0.5 with multiply 0.8 gives 0.4,
    // ambient 0.1 with add 0.2 gives 0.3.
    const math3d::SFloat4 multiply{d.x * look.multiply.x, d.y * look.multiply.y, d.z * look.multiply.z,
                                   d.w * look.multiply.w};
    const math3d::SFloat4 add{a.x + look.add.x, a.y + look.add.y, a.z + look.add.z, a.w + look.add.w};
    SObjectDrawState& state = m_model->GetDrawState();
    state.receivesShadow = object.drawShadow;
    state.castsShadow = object.castShadow;
    state.edge = instance.GetSwitch(2) != 0;
    const CMotionData* motion = m_motion ? m_motion->Get() : nullptr;
    CMeshSet& meshes = m_model->GetMeshSet();
    meshes.ApplyColourTrack(frame, multiply, motion);
    meshes.ApplyAmbientTrack(frame, add, motion);
    meshes.ApplyAlphaTrack(frame, look.alpha, motion);
    meshes.ApplyTextureFrameTrack(frame, motion);

    // Updated before it is listed, so a model whose update failed is not queued for drawing.
    if (!m_model->Update(m_skeleton->GetMatrices(), context.view, context.elapsed, m_polyData->GetShadowBoneRadius(),
                         context.showSkeleton, *context.engine))
        return false;
    // The particle keeps ownership and lists a bare pointer, so the polygon must not be released
    // while the list is in use.
    if (context.lists)
        context.lists->elements.push_back(m_model.get());
    return true;
}

// A billboard takes precedence over a model, and a model that is already ready is not created
// again.
bool CParticle::PrepareTextures(IGraphEngine& engine)
{
    if (m_billboard)
        return m_billboard->PrepareTextures(engine);
    if (m_model && !m_model->IsReady())
        return m_model->CreateDevice(engine);
    return true;
}

bool CParticle::IsShadowCaster() const
{
    return m_model && m_model->IsShadowCaster();
}

} // namespace sealengine
