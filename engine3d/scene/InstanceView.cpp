/*
 * Turns one instance into the object the renderer draws and keeps the two in step. Build compares
 * the instance's resource with what is shown or has failed; on a difference it deletes the old
 * object, stores the input in members and passes a Make job to RunOrQueue. The matching Finish
 * method then completes the object on the device, in the same call if the job ran inline, else in
 * a later Build. Update carries the instance's current parameters into the object, and Collect
 * puts it on the draw list. Access to a half-built object is governed by its slot's flag in
 * m_loading.
 */
#include "engine3d/scene/InstanceView.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionKeys.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Billboard.h"
#include "engine3d/scene/DisplaySettings.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTexts.h"
#include "engine3d/scene/LineListView.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/MotionObjectShadowSphere.h"
#include "engine3d/scene/PolyObject.h"
#include "engine3d/scene/RendererTexts.h"
#include "engine3d/scene/SceneGeometry.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/thread/WorkerThreadManager.h"

namespace sealengine {

namespace {

using CViewJob = thread::CWorkerThread<CInstanceView, bool>;

bool IsModelKind(std::int32_t kind)
{
    return kind == CInstance::kPolygonModel || kind == CInstance::kPolygonModelApart ||
           kind == CInstance::kMotionModel || kind == CInstance::kMotionModelApart;
}

bool IsSkinnedKind(std::int32_t kind)
{
    return kind == CInstance::kMotionModel || kind == CInstance::kMotionModelApart;
}

// The model objects place themselves the same way, skinned or not.
void Place(CModelObject& object, CInstance& instance)
{
    object.GetTransform().SetPosition(instance.GetPosition());
    object.SetRotation(instance.GetRotation());
    object.GetTransform().SetScale(instance.scale);
    SObjectDrawState& state = object.GetDrawState();
    state.receivesShadow = instance.receivesShadow;
    state.castsShadow = instance.castsShadow;
    // Model objects take their edge flag from switch 2; line lists read switches 0 and 1 instead.
    state.edge = instance.GetSwitch(2) != 0;
}

void SetGreyScale(CMeshSet& meshes, float amount)
{
    for (const auto& mesh : meshes.GetMeshes())
        mesh->greyScale = amount;
}

} // namespace

CInstanceView::CInstanceView(const SInstanceViewContext& context, bool threadLoading)
    : m_context(context), m_threadLoading(threadLoading)
{
}

CInstanceView::~CInstanceView()
{
    // A queued job holds a plain pointer to this view, so the jobs must be gone before the members
    // are destroyed.
    Clear();
}

bool CInstanceView::RunOrQueue(Slot slot, Job job, bool queueing)
{
    // Set before the job can start, because the job clears it as its last step. Set afterwards, it
    // could overwrite that clear and the slot would look busy for good.
    m_loading[slot].store(true, std::memory_order_release);
    // The job runs inline if the caller forbids queueing, thread loading is off or there is no
    // worker. The flag is already clear again when this branch returns.
    if (!queueing || !m_threadLoading || !m_context.worker) {
        (this->*job)();
        return true;
    }
    // The holder keeps a reference of its own, so that a clear can still
    // name the job after the worker has let go of it.
    auto* queued = new CViewJob(this, job);
    m_jobs[slot].Assign(queued);
    m_context.worker->Add(queued);
    return false;
}

void CInstanceView::Withdraw(Slot slot)
{
    if (IWorkerThread* job = m_jobs[slot].Get()) {
        if (m_context.worker)
            m_context.worker->Remove(job);
        m_jobs[slot].Release();
    }
    // A job withdrawn before it ran never reached its own EndJob, so the flag has to be cleared
    // here.
    EndJob(slot);
}

bool CInstanceView::IsLoading() const
{
    for (const auto& loading : m_loading)
        if (loading.load(std::memory_order_acquire))
            return true;
    return false;
}

void CInstanceView::PurgeTextures()
{
    if (m_context.textureCache)
        m_context.textureCache->PurgeUnused();
}

bool CInstanceView::Build(const std::shared_ptr<CInstance>& instance, int instanceNumber, bool showNormals,
                          IGraphEngine& engine)
{
    const std::int32_t type = instance->GetType();
    // Another type needs another kind of object, so everything of the old one goes first, its jobs
    // included.
    if (type != m_kind)
        Clear();
    m_visible = instance->visible;
    bool built = true;
    switch (type) {
    case CInstance::kPolygonModel:
    case CInstance::kPolygonModelApart:
        built = BuildModel(*instance, false, false, engine);
        break;
    case CInstance::kMotionModel:
    case CInstance::kMotionModelApart:
        built = BuildModel(*instance, true, showNormals, engine);
        break;
    case CInstance::kBillboard:
        built = BuildBillboard(*instance, engine);
        break;
    case CInstance::kParticleEffect:
        built = BuildEffect(instance, instanceNumber, engine);
        break;
    // These types have nothing to prepare here; the line list is made in UpdateLineList from the
    // lines of the frame.
    case CInstance::kEmpty:
    case CInstance::kLightParams:
    case CInstance::kLineList:
        break;
    default:
        return false;
    }
    // A new type is recorded only once its build succeeded. A job still queued counts as success,
    // so Update and Collect already see the new kind and check the loading flag themselves.
    if (built)
        m_kind = type;
    return built;
}

// --- Model objects -------------------------------------------------------

bool CInstanceView::BuildModel(CInstance& instance, bool skinned, bool showNormals, IGraphEngine& engine)
{
    const Slot slot = skinned ? kMotionSlot : kPolySlot;
    // A running job owns the object and m_jobInput, so nothing is compared or replaced until it
    // ends. A resource changed meanwhile is noticed by the first Build after that.
    if (Loading(slot))
        return true;
    // Completes a job that ended since the last Build before anything is compared, so that the
    // checks below see either a finished object or a recorded failure.
    if (!FinishModelJob(skinned, engine))
        return false;
    const common::CCountedRef<CPolyData> data = instance.GetPolyData();
    if (!data) {
        DeleteModel(skinned);
        return true;
    }
    const CModelObject* shown = skinned ? static_cast<CModelObject*>(m_motionObject.get()) : m_polyObject.get();
    const bool sameNormals = !skinned || m_showNormals == showNormals;
    // Models are compared by address, not content. For skinned models the normals display is part
    // of the object too, so switching it makes the object again.
    if (shown && shown->GetPolyData() == data.Get() && sameNormals)
        return true;
    if (!shown && m_failedModel.Get() == data.Get() && (!skinned || m_failedShowNormals == showNormals))
        return true;
    // The old object must go before the job starts: the Make methods build only while their
    // pointer is empty.
    DeleteModel(skinned);
    m_failedModel.Reset();
    m_jobInput = data;
    m_showNormals = showNormals;
    // A queued job leaves its device half to a later Build; one that ran inline is finished right
    // below and can be shown in this frame.
    if (!RunOrQueue(slot, skinned ? &CInstanceView::MakeMotionObject : &CInstanceView::MakePolyObject))
        return true;
    return FinishModelJob(skinned, engine);
}

bool CInstanceView::FinishModelJob(bool skinned, IGraphEngine& engine)
{
    m_jobs[skinned ? kMotionSlot : kPolySlot].Release();
    // A set m_jobInput means a job was started and its device half is still due. Without one there
    // is nothing to finish, which makes this call harmless in a Build that follows no job.
    if (!m_jobInput)
        return true;
    bool made = true;
    if (skinned && m_motionObject)
        made = m_motionObject->CreateDevice(engine);
    else if (!skinned && m_polyObject)
        made = m_polyObject->CreateDevice(engine);
    else {
        // The job failed and said so: this model is not tried again.
        m_failedModel = m_jobInput;
        m_failedShowNormals = m_showNormals;
    }
    m_jobInput.Reset();
    return made;
}

bool CInstanceView::MakePolyObject()
{
    bool made = false;
    if (!m_polyObject && m_jobInput) {
        auto object = std::make_unique<CPolyObject>(m_context.resources, m_context.surfaceTextures);
        // The object is built in a local and moved to the member only on success, so
        // FinishModelJob can tell failure by the empty pointer.
        if (object->Create(m_jobInput)) {
            m_polyObject = std::move(object);
            made = true;
        } else {
            ReportError(FormatString(texts::kPolyObjectFailed, m_jobInput->GetKey().c_str()));
        }
    }
    // Must stay the last access to shared members: the release store hands the object and
    // m_jobInput back to the main thread, whose acquire load in Loading then sees them complete.
    EndJob(kPolySlot);
    return made;
}

bool CInstanceView::MakeMotionObject()
{
    bool made = false;
    if (!m_motionObject && m_jobInput) {
        auto object = std::make_unique<CMotionObject>(m_context.resources, m_context.surfaceTextures);
        // m_showNormals was set before the job was started and is not changed while the slot is
        // loading, so the job can read it without a lock.
        if (object->Create(m_jobInput, m_showNormals)) {
            m_motionObject = std::move(object);
            made = true;
        } else {
            ReportError(FormatString(texts::kMotionObjectFailed, m_jobInput->GetKey().c_str()));
        }
    }
    EndJob(kMotionSlot);
    return made;
}

void CInstanceView::DeleteModel(bool skinned)
{
    if (skinned) {
        // Returning early when there is nothing to delete also spares the purge of the texture
        // cache.
        if (!m_motionObject && !m_shadowSphere)
            return;
        // The ball was placed around the model being deleted, so it goes too; UpdateShadowSphere
        // makes a new one when it is needed.
        m_shadowSphere.reset();
        m_motionObject.reset();
    } else {
        if (!m_polyObject)
            return;
        m_shadowSphere.reset();
        m_polyObject.reset();
    }
    PurgeTextures();
}

CModelObject* CInstanceView::ShownModel() const
{
    // While the slot is loading, the job may be writing the pointer, so it is not even read and
    // the model counts as absent.
    if (IsSkinnedKind(m_kind))
        return Loading(kMotionSlot) ? nullptr : m_motionObject.get();
    return Loading(kPolySlot) ? nullptr : m_polyObject.get();
}

// --- Billboards ----------------------------------------------------------

bool CInstanceView::BuildBillboard(CInstance& instance, IGraphEngine& engine)
{
    if (Loading(kBillboardSlot))
        return true;
    if (!FinishBillboardJob(engine))
        return false;
    const std::string& name = instance.GetName();
    const std::int32_t frames = instance.GetBillboardFrameCount();
    // Name and frame count together identify the pictures: the same name with 8 frames instead of
    // 4 makes a new billboard.
    if (m_billboard && m_billboard->name == name && m_billboard->frameCount == frames)
        return true;
    if (!m_billboard && m_failedBillboard == name && m_failedBillboardFrames == frames)
        return true;
    DeleteBillboard();
    m_failedBillboard.clear();
    m_failedBillboardFrames = -1;
    // The name and frame count are copied for the job, which then never reads the instance itself.
    // The name also marks the device half as due until FinishBillboardJob clears it.
    m_billboardName = name;
    m_billboardFrames.store(frames, std::memory_order_relaxed);
    if (!RunOrQueue(kBillboardSlot, &CInstanceView::MakeBillboard))
        return true;
    return FinishBillboardJob(engine);
}

bool CInstanceView::FinishBillboardJob(IGraphEngine& engine)
{
    m_jobs[kBillboardSlot].Release();
    if (m_billboardName.empty())
        return true;
    bool made = true;
    if (m_billboard) {
        made = m_billboard->CreateDeviceObjects(engine);
    } else {
        // Remembers the failed pair, so that BuildBillboard starts no new job until the name or
        // the frame count differs.
        m_failedBillboard = m_billboardName;
        m_failedBillboardFrames = m_billboardFrames.load(std::memory_order_relaxed);
    }
    m_billboardName.clear();
    return made;
}

bool CInstanceView::MakeBillboard()
{
    bool made = false;
    if (!m_billboard && m_context.textureCache) {
        auto billboard = std::make_unique<CBillboard>(m_context.textureCache);
        billboard->Reset();
        // Read once, so that the pictures loaded and the frame count stored for later comparison
        // agree.
        const int frames = m_billboardFrames.load(std::memory_order_relaxed);
        if (billboard->LoadPictures(m_billboardName, frames)) {
            billboard->name = m_billboardName;
            billboard->frameCount = frames;
            m_billboard = std::move(billboard);
            made = true;
        } else {
            ReportError(FormatString(texts::kBillboardFailed, m_billboardName.c_str()));
        }
    }
    EndJob(kBillboardSlot);
    return made;
}

void CInstanceView::DeleteBillboard()
{
    if (!m_billboard)
        return;
    m_billboard.reset();
    PurgeTextures();
}

// --- Particle effects ----------------------------------------------------

bool CInstanceView::BuildEffect(const std::shared_ptr<CInstance>& instance, int instanceNumber,
                                IGraphEngine& engine)
{
    if (Loading(kEffectSlot))
        return true;
    if (!FinishEffectJob(engine))
        return false;
    const std::shared_ptr<CParticleEffect> effect = instance->GetParticleEffect();
    // Without a factory no view can be made, so this is treated like an instance that has no
    // effect: the old view goes and the build still succeeds.
    if (!effect || !m_context.effectViews || !*m_context.effectViews) {
        DeleteEffectView();
        return true;
    }
    // Compares with the effect on show if there is a view, else with the one that failed. If the
    // effect was built at change count 7 and is now at 8, same is true but the counts differ, so
    // the view is made again.
    const bool same = effect == (m_effectView ? m_shownEffect : m_failedEffect);
    const int changes = effect->GetChangeCount();
    if (same && changes == m_effectChanges)
        return true;
    DeleteEffectView();
    m_failedEffect.reset();
    m_effect = effect;
    // The count was read before the job starts. An edit made while the job runs gives a different
    // count at the next comparison and so leads to another view.
    m_effectChanges = changes;
    // Shared ownership keeps the instance alive until FinishEffectJob, even if its slot in the
    // table is released meanwhile.
    m_instanceCopy = instance;
    m_effectInstanceNumber = instanceNumber;
    // An effect that was edited is being edited: the script changes it
    // between frames, while a job on the worker would read it. Its view is
    // made again here, at once.
    if (!RunOrQueue(kEffectSlot, &CInstanceView::MakeEffectView, !same))
        return true;
    return FinishEffectJob(engine);
}

bool CInstanceView::FinishEffectJob(IGraphEngine& engine)
{
    m_jobs[kEffectSlot].Release();
    if (!m_effect)
        return true;
    bool made = true;
    if (m_effectView) {
        made = m_effectView->PrepareTextures(engine);
        // From here on BuildEffect and Matches compare with this effect; m_effect itself is
        // dropped below, since it marks a job whose device half is due.
        m_shownEffect = m_effect;
    } else {
        m_failedEffect = m_effect;
    }
    m_effect.reset();
    m_instanceCopy.reset();
    PurgeTextures();
    return made;
}

bool CInstanceView::MakeEffectView()
{
    bool made = false;
    if (!m_effectView && m_effect) {
        std::unique_ptr<IInstanceEffectView> view =
            (*m_context.effectViews)(m_context.surfaceTextures, m_context.resources);
        // A factory that returns no view is handled like a failed Setup: the error is reported and
        // m_effectView stays empty.
        if (view && view->Setup(m_effect, m_effectInstanceNumber)) {
            m_effectView = std::move(view);
            made = true;
        } else {
            ReportError(FormatString(texts::kParticleEffectLoadFailed, m_effect->GetName().c_str()));
        }
    }
    EndJob(kEffectSlot);
    return made;
}

void CInstanceView::DeleteEffectView()
{
    // Cleared ahead of the early return, so that no effect is held as shown when there is no view.
    m_shownEffect.reset();
    if (!m_effectView && !m_shadowSphere)
        return;
    m_shadowSphere.reset();
    m_effectView.reset();
    PurgeTextures();
}

// --- The frame -----------------------------------------------------------

bool CInstanceView::BuildEffectCamera(CInstance& instance, SCameraOrientation& camera)
{
    if (m_kind != CInstance::kParticleEffect || Loading(kEffectSlot) || !m_effectView)
        return true;
    return m_effectView->BuildCamera(instance, camera) || ReportError(texts::kEffectViewCameraFailed);
}

bool CInstanceView::EarlyBuild(CInstance& instance)
{
    // A hidden, loading or absent effect is no error; there is just nothing to advance, and the
    // frame goes on.
    if (!m_visible || m_kind != CInstance::kParticleEffect || Loading(kEffectSlot) || !m_effectView)
        return true;
    return m_effectView->Update(instance.GetMotionClock().frame, instance);
}

bool CInstanceView::Update(CInstance& instance, const SViewFrame& frame, const SDisplaySettings& display,
                           IGraphEngine& engine)
{
    if (!m_visible)
        return true;
    bool updated = true;
    switch (m_kind) {
    case CInstance::kPolygonModel:
    case CInstance::kPolygonModelApart:
        updated = UpdatePolyObject(instance, frame);
        break;
    case CInstance::kMotionModel:
    case CInstance::kMotionModelApart:
        updated = UpdateMotionObject(instance, frame, display, engine);
        break;
    case CInstance::kBillboard:
        updated = UpdateBillboard(instance, frame);
        break;
    case CInstance::kParticleEffect:
        if (!Loading(kEffectSlot) && m_effectView &&
            !m_effectView->Build(instance, instance.GetMotionClock().mode, frame, display, engine))
            updated = ReportError(texts::kEffectViewBuildFailed);
        break;
    case CInstance::kLineList:
        updated = UpdateLineList(instance, engine);
        break;
    default:
        break;
    }
    // The ball comes last because it takes its place from the bounds of the object updated above.
    // If that update failed, the ball is left alone.
    return updated && UpdateShadowSphere(display, engine);
}

bool CInstanceView::UpdatePolyObject(CInstance& instance, const SViewFrame& frame)
{
    if (Loading(kPolySlot) || !m_polyObject)
        return true;
    CPolyObject& object = *m_polyObject;
    Place(object, instance);
    CMeshSet& meshes = object.GetMeshSet();
    // These models have no motion, so the tracks get time 0 and no motion data, and the instance's
    // own colours and alpha are passed unscaled.
    meshes.ApplyColourTrack(0.0f, instance.diffuse, nullptr);
    meshes.ApplyAmbientTrack(0.0f, instance.ambient, nullptr);
    meshes.ApplyAlphaTrack(0.0f, instance.alpha, nullptr);
    SetGreyScale(meshes, instance.greyScale);
    object.Update(instance.GetBoundingMargin(), frame.view, static_cast<float>(frame.elapsed));
    return true;
}

bool CInstanceView::UpdateMotionObject(CInstance& instance, const SViewFrame& frame,
                                       const SDisplaySettings& display, IGraphEngine& engine)
{
    // The skeleton belongs to the instance's model job while it runs.
    if (Loading(kMotionSlot) || !m_motionObject || instance.IsLoading(CInstance::kPolyResource))
        return true;
    const float at = instance.GetMotionClock().frame;
    const CMotionData* motion = nullptr;
    // A motion that is missing or still loading is left out rather than waited for; the model is
    // then drawn with the neutral values below.
    if (instance.GetMotion() && instance.GetMotion()->IsLoaded() &&
        !instance.IsLoading(CInstance::kMotionResource))
        motion = instance.GetMotion()->Get();
    // Neutral values for the case without a motion: ones because diffuse and alpha are multiplied,
    // zeros because ambient is added.
    math3d::SFloat4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    math3d::SFloat4 ambient{0.0f, 0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;
    if (motion) {
        colour = GetVectorKeyOrOne(motion->GetObjectDiffuseKeys(), at);
        ambient = GetVectorKeyOrZero(motion->GetObjectAmbientKeys(), at);
        // An object without alpha keys keeps the factor 1 and so the instance's own alpha.
        if (!motion->GetObjectAlphaKeys().empty())
            alpha = GetFloatKeyValue(motion->GetObjectAlphaKeys(), at);
    }
    CMotionObject& object = *m_motionObject;
    Place(object, instance);
    const math3d::SFloat4& d = instance.diffuse;
    const math3d::SFloat4& a = instance.ambient;
    CMeshSet& meshes = object.GetMeshSet();
    // An instance diffuse of 0.5 with a key of 0.5 gives 0.25, while an ambient of 0.2 with a key
    // of 0.1 gives 0.3. The motion goes along as well, for the tracks of the single meshes.
    meshes.ApplyColourTrack(at, {d.x * colour.x, d.y * colour.y, d.z * colour.z, d.w * colour.w}, motion);
    meshes.ApplyAmbientTrack(at, {a.x + ambient.x, a.y + ambient.y, a.z + ambient.z, a.w + ambient.w}, motion);
    meshes.ApplyAlphaTrack(at, instance.alpha * alpha, motion);
    SetGreyScale(meshes, instance.greyScale);
    meshes.ApplyTextureFrameTrack(at, motion);
    if (!object.Update(instance.GetSkeleton().GetMatrices(), frame.view, static_cast<float>(frame.elapsed),
                       instance.GetBoundingMargin(), display.showSkeleton, engine))
        return ReportError(texts::kMotionObjectBuildFailed);
    return true;
}

bool CInstanceView::UpdateBillboard(CInstance& instance, const SViewFrame& frame)
{
    if (Loading(kBillboardSlot) || !m_billboard)
        return true;
    // The quad below reads four corners and four texture coordinates; with fewer the update fails
    // before the billboard is touched. Further entries are ignored.
    if (instance.corners.size() < 4 || instance.uvs.size() < 4)
        return false;
    CBillboard& billboard = *m_billboard;
    billboard.position = instance.GetPosition();
    billboard.corners.assign(instance.corners.begin(), instance.corners.begin() + 4);
    billboard.uvs.resize(4);
    for (std::size_t i = 0; i < 4; ++i)
        billboard.uvs[i] = {instance.uvs[i].first, instance.uvs[i].second};
    billboard.alpha = instance.alpha;
    billboard.grayscale = instance.greyScale;
    // Without its device objects the billboard takes the new values but is neither sorted nor
    // turned, and this is not an error.
    if (!billboard.IsBuilt())
        return true;
    billboard.currentFrame = CBillboard::PictureOfFrame(instance.GetMotionClock().frame);
    billboard.sortDepth = ProjectedDepth(billboard.position, frame.view);
    return billboard.FaceCamera(frame.up, frame.right);
}

bool CInstanceView::UpdateLineList(CInstance& instance, IGraphEngine& engine)
{
    // No lines means no view at all, so Collect adds nothing. The view is made here on the main
    // thread, without a job or a loading flag.
    if (instance.debugLines.empty()) {
        m_lineList.reset();
        return true;
    }
    if (!m_lineList)
        m_lineList = std::make_unique<CLineListView>();
    return m_lineList->SetLines(instance.debugLines, instance.diffuse, instance.GetSwitch(0) != 0,
                                instance.GetSwitch(1) != 0, engine);
}

CDrawInstance* CInstanceView::BoundedObject() const
{
    // Billboards and line lists have no bounded object, so they get no ball and add no caster
    // bounds.
    if (IsModelKind(m_kind))
        return ShownModel();
    if (m_kind == CInstance::kParticleEffect && !Loading(kEffectSlot))
        return m_effectView.get();
    return nullptr;
}

bool CInstanceView::UpdateShadowSphere(const SDisplaySettings& display, IGraphEngine& engine)
{
    if (!IsModelKind(m_kind) && m_kind != CInstance::kParticleEffect)
        return true;
    if (!display.showBoundingSpheres) {
        // Switching the display off drops the ball; it is made again at the first update after the
        // display is back on.
        m_shadowSphere.reset();
        return true;
    }
    CDrawInstance* object = BoundedObject();
    CSphereVolume* bounds = object ? object->GetSphereVolume() : nullptr;
    // No volume and the NoSphereVolume() marker both mean that there are no bounds to place a ball
    // around. A ball made earlier is kept.
    if (!bounds || bounds == NoSphereVolume())
        return true;
    if (!m_shadowSphere) {
        // Kept in a local until Create succeeds, so that a failed ball is never placed or
        // collected and the next update tries again.
        auto sphere = std::make_unique<CMotionObjectShadowSphere>();
        if (!sphere->Create(engine))
            return false;
        m_shadowSphere = std::move(sphere);
    }
    return m_shadowSphere->Place(*bounds);
}

void CInstanceView::Collect(DrawList& list)
{
    if (!m_visible)
        return;
    switch (m_kind) {
    case CInstance::kPolygonModel:
    case CInstance::kPolygonModelApart:
        // The flag is tested before the pointer, here and in the cases below, because the job may
        // be writing the pointer while the flag is set.
        if (!Loading(kPolySlot) && m_polyObject)
            m_polyObject->Collect(list, list);
        break;
    case CInstance::kMotionModel:
    case CInstance::kMotionModelApart:
        if (!Loading(kMotionSlot) && m_motionObject)
            m_motionObject->Collect(list);
        break;
    case CInstance::kBillboard:
        if (!Loading(kBillboardSlot) && m_billboard)
            list.AddSingle(m_billboard.get());
        break;
    case CInstance::kParticleEffect:
        if (!Loading(kEffectSlot) && m_effectView)
            list.AddSingle(m_effectView.get());
        break;
    case CInstance::kLineList:
        if (m_lineList)
            list.AddSingle(m_lineList.get());
        break;
    default:
        break;
    }
    // The ball is drawn only along with a finished object; if that is loading or gone, a leftover
    // ball stays out of the list.
    if (m_shadowSphere && BoundedObject())
        list.AddSingle(m_shadowSphere.get());
}

void CInstanceView::CollectCasterBounds(CSphereVolumeList& casters)
{
    if (!m_visible)
        return;
    CDrawInstance* object = BoundedObject();
    if (object && object->IsShadowCaster())
        if (const CSphereVolume* bounds = object->GetSphereVolume())
            casters.Add(*bounds);
}

bool CInstanceView::Matches(CInstance& instance, bool showNormals) const
{
    const std::int32_t type = instance.GetType();
    if (type != m_kind)
        return false;
    if (IsModelKind(type)) {
        const bool skinned = IsSkinnedKind(type);
        // A load under way counts as a match: the result cannot be compared yet, and the members
        // must not be read.
        if (Loading(skinned ? kMotionSlot : kPolySlot))
            return true;
        const common::CCountedRef<CPolyData> data = instance.GetPolyData();
        const CModelObject* shown = ShownModel();
        // A model whose data failed to load shows nothing once built.
        if (!data)
            return !shown;
        // Data without an object means that the model could not be shown. That counts as a match,
        // since building again would give the same result.
        if (!shown)
            return true;
        return shown->GetPolyData() == data.Get() && (!skinned || m_showNormals == showNormals);
    }
    if (type == CInstance::kBillboard) {
        if (Loading(kBillboardSlot) || !m_billboard)
            return true;
        return m_billboard->name == instance.GetName() &&
               m_billboard->frameCount == instance.GetBillboardFrameCount();
    }
    if (type == CInstance::kParticleEffect) {
        if (Loading(kEffectSlot) || !m_effectView)
            return true;
        const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
        // The same effect at another change count is no match, so an edited effect is reported as
        // out of date. An instance that has lost its effect does not match an existing view
        // either.
        return effect && m_shownEffect == effect && effect->GetChangeCount() == m_effectChanges;
    }
    // The remaining types have no resource to compare, so the equal type is enough.
    return true;
}

void CInstanceView::Clear()
{
    m_lineList.reset();
    // In each group the job is withdrawn before its object is deleted. The other way round, a
    // running job could store a new object after the deletion, or write the pointer during it.
    Withdraw(kEffectSlot);
    DeleteEffectView();
    m_effect.reset();
    m_instanceCopy.reset();
    m_failedEffect.reset();
    Withdraw(kBillboardSlot);
    DeleteBillboard();
    m_billboardName.clear();
    m_billboardFrames.store(0, std::memory_order_relaxed);
    m_failedBillboard.clear();
    m_failedBillboardFrames = -1;
    Withdraw(kMotionSlot);
    DeleteModel(true);
    Withdraw(kPolySlot);
    DeleteModel(false);
    // Both model jobs read this one member, so it is released only after both slots have been
    // withdrawn.
    m_jobInput.Reset();
    m_failedModel.Reset();
    // The next Build finds no kind left over from before and sets the kind and visibility anew
    // from its instance.
    m_kind = 0;
    m_visible = false;
}

} // namespace sealengine
