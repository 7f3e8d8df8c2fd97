/*
 * Loads and releases what an instance shows: model, motions, light parameters, particle effect and
 * billboard frames. SetName picks a loader by type. A job-based loader drops the old resource,
 * copies the names it needs into its job slot and hands a half to StartLoad, which runs it at once
 * or queues it on the worker. The half works from those copies and ends in EndLoad, which clears
 * the loading flag. Releases withdraw the job before they drop the data, so that no queued job
 * fills it in again.
 */
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTexts.h"
#include "foundation/common/PathString.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/thread/WorkerThreadManager.h"

namespace sealengine {

namespace {

using CInstanceJob = thread::CWorkerThread<CInstance, bool>;

// Index into m_motions, m_clocks and m_motionNames: 1 for the next motion, 0 for anything else.
int MotionSlot(CInstance::Resource resource)
{
    return resource == CInstance::kNextMotionResource ? 1 : 0;
}

} // namespace

// Without a worker or with thread loading off, the result is that of the load itself. On the
// worker, true means only that the job is queued; a failure shows later through EndLoad.
bool CInstance::StartLoad(Resource resource, bool (CInstance::*half)())
{
    // Set before the half can run, since EndLoad clears it; set after Add, it could stay on for a
    // job already done.
    m_loading[resource].store(true, std::memory_order_release);
    // Kept so that FinishLoad can run the same half if the worker never got to it.
    m_jobs[resource].half = half;
    if (!m_threadLoading || !m_worker)
        return (this->*half)();
    // The holder keeps a reference of its own, so that a release can still
    // name the job after the worker has let go of it.
    auto* job = new CInstanceJob(this, half);
    m_jobs[resource].worker.Assign(job);
    m_worker->Add(job);
    return true;
}

// Leaves the loading flag alone on purpose: FinishLoad reads it afterwards to learn whether the
// half has run.
void CInstance::TakeBackJob(Resource resource)
{
    if (IWorkerThread* job = m_jobs[resource].worker.Get()) {
        if (m_worker)
            m_worker->Remove(job);
        m_jobs[resource].worker.Release();
    }
}

// Gives a load up: the job is taken back and its half is not run here, unlike in FinishLoad.
void CInstance::Withdraw(Resource resource)
{
    TakeBackJob(resource);
    m_loading[resource].store(false, std::memory_order_release);
}

// Brings a pending load to its end on the calling thread. If the half already ran, EndLoad has
// cleared the flag and nothing is repeated.
void CInstance::FinishLoad(Resource resource)
{
    TakeBackJob(resource);
    // Still set: the job left the queue unrun.
    if (IsLoading(resource) && m_jobs[resource].half)
        (this->*m_jobs[resource].half)();
}

// The last step of a load half, run on whichever thread the half is on. It passes the result
// through so that the half can return it directly.
bool CInstance::EndLoad(Resource resource, bool loaded)
{
    // Only these resources are loaded by the instance's own name. A motion that fails leaves the
    // model, and so the name, in place.
    const bool namesTheInstance = resource == kPolyResource || resource == kLightResource || resource == kEffectResource;
    // Stored before the loading flag is released, so a thread that acquires the cleared flag sees
    // the failure too. The name itself is not touched here, as this may be the worker.
    if (!loaded && namesTheInstance)
        m_failedNameLoad.store(m_jobs[resource].load, std::memory_order_release);
    m_loading[resource].store(false, std::memory_order_release);
    return loaded;
}

// Takes up a failure left by EndLoad. The load number guards a newer name: if load 3 failed but
// SetName has since started load 4, the numbers differ and the name stays.
void CInstance::ForgetFailedName()
{
    const std::uint32_t failed = m_failedNameLoad.exchange(0, std::memory_order_acq_rel);
    if (failed != 0 && failed == m_nameLoads)
        m_name.clear();
}

// Brings the instance back to a nameless, visible state; m_type is kept. The clocks are reset here
// because releasing a motion through ReleaseMotionOf leaves its clock as it was.
void CInstance::Clear()
{
    ReleaseParticleEffect();
    Withdraw(kLightResource);
    {
        thread::CCriticalLock lock(m_stateLock);
        m_lightParams.reset();
        m_clocks = {};
    }
    m_billboardFrames = 0;
    ReleaseMotion();
    ReleaseNextMotion();
    ReleasePolyData();
    EmptySkeleton();
    m_name.clear();
    visible = true;
}

// A name equal to the present one loads nothing. An empty name makes the loaders release what they
// hold and answer true. For a queued load, true says nothing yet about success.
bool CInstance::SetName(const std::string& name)
{
    // Must come before the comparison: otherwise a name whose load failed on the worker would
    // count as already loaded and could not be tried again.
    ForgetFailedName();
    if (name == m_name)
        return true;
    // The loaders read m_name and stamp their jobs with m_nameLoads, so both are set before the
    // switch.
    m_name = name;
    ++m_nameLoads;
    bool loaded = false;
    switch (m_type) {
    case kPolygonModel:
    case kMotionModel:
    case kPolygonModelApart:
    case kMotionModelApart: loaded = LoadPolyData(); break;
    case kBillboard: loaded = CountBillboardFrames(); break;
    case kLightParams: loaded = LoadLightParams(); break;
    case kParticleEffect: loaded = LoadParticleEffect(); break;
    default: return false;
    }
    // An inline load that failed leaves no name, so the same name loads
    // again; a worker's failure takes it at the next model build.
    if (!loaded)
        m_name.clear();
    return loaded;
}

void CInstance::EmptySkeleton()
{
    m_skeleton = CSkeleton();
}

// Needs the model still in m_polyData to know whether there is a collision mesh, so it runs before
// the model is released. The detection is rebuilt by a worker job if there is a worker, otherwise
// here.
void CInstance::RemoveFromDetection()
{
    const common::CCountedRef<CPolyData> data = GetPolyData();
    if (!data || !m_detection || !data->HasCollisionMesh())
        return;
    m_detection->RemoveInstance(*this);
    if (m_worker)
        m_worker->Add(m_detection->MakeRebuildJob());
    else
        m_detection->Rebuild();
}

// The order matters: first the job, so that a queued one cannot bring a model in afterwards, then
// the detection, which needs the model, and the model last.
void CInstance::ReleasePolyData()
{
    Withdraw(kPolyResource);
    RemoveFromDetection();
    m_polyData.Release();
}

bool CInstance::LoadPolyData()
{
    ReleasePolyData();
    EmptySkeleton();
    if (m_name.empty())
        return true;
    // The motion belonged to the model that went; dropped here rather than
    // by the job, which may run while the script loads a new motion.
    ReleaseMotion();
    // The half reads this copy, as m_name may change on the main thread while the job runs.
    m_jobs[kPolyResource].name = m_name;
    // The two Apart types ask the resource manager for the model unmerged.
    m_jobs[kPolyResource].merge = m_type == kPolygonModel || m_type == kMotionModel;
    m_jobs[kPolyResource].load = m_nameLoads;
    return StartLoad(kPolyResource, &CInstance::LoadPolyDataHalf);
}

// Builds into locals first, so a failure up to the skeleton leaves the instance as empty as
// LoadPolyData made it.
bool CInstance::LoadPolyDataHalf()
{
    const std::string& name = m_jobs[kPolyResource].name;
    const common::CCountedRef<CPolyData> data = m_resources ? m_resources->GetPolyData(name, m_jobs[kPolyResource].merge)
                                                            : common::CCountedRef<CPolyData>();
    if (!data) {
        ReportError(FormatString(texts::kPolyDataLoadFailed, name.c_str()));
        return EndLoad(kPolyResource, false);
    }
    CSkeleton skeleton;
    if (!skeleton.Build(data.Get(), m_resources)) {
        ReportError(FormatString(texts::kSkeletonBuildFailed, name.c_str()));
        return EndLoad(kPolyResource, false);
    }
    // Model and skeleton go in before AddInstance, which is handed only the instance and not the
    // data.
    m_skeleton = std::move(skeleton);
    m_polyData.Assign(data.Get());
    if (data->HasCollisionMesh() && m_detection && !m_detection->AddInstance(*this)) {
        // Without its ground the model is not loaded: nothing half made stays.
        m_polyData.Release();
        m_skeleton = CSkeleton();
        ReportError(FormatString(texts::kCollisionMapFailed, name.c_str()));
        return EndLoad(kPolyResource, false);
    }
    // Reached only once every step has succeeded, so a failed load leaves base matrix and margin
    // unchanged.
    TakeModelPlacement(*data);
    return EndLoad(kPolyResource, true);
}

// Sets the base matrix to the model's uniform scale times its offset translation, and takes the
// bounding margin, together under the state lock.
void CInstance::TakeModelPlacement(const CPolyData& data)
{
    thread::CCriticalLock lock(m_stateLock);
    math3d::SMatrix translation;
    math3d::MatrixScaling(m_baseMatrix, {data.GetScale(), data.GetScale(), data.GetScale()});
    math3d::MatrixTranslation(translation, data.GetOffset());
    math3d::MatrixMultiply(m_baseMatrix, m_baseMatrix, translation);
    m_boundingMargin = data.GetShadowBoneRadius();
}

// Makes the model from triangles on the calling thread, with no job. The instance ends up
// nameless, so StartMotionLoad refuses motions for it.
bool CInstance::BuildPolyData(const std::vector<math3d::S3D>& positions, const std::vector<math3d::SFloat4>& colours,
                              bool withCollision)
{
    ReleasePolyData();
    EmptySkeleton();
    m_name.clear();
    ReleaseMotion();
    const common::CCountedRef<CPolyData> data =
        m_resources ? m_resources->CreatePolyDataFromTriangles(positions, colours, withCollision)
                    : common::CCountedRef<CPolyData>();
    if (!data)
        return ReportError(texts::kPolyDataBuildFailed);
    // The placement of a model loaded before must not carry over.
    TakeModelPlacement(*data);
    m_polyData.Assign(data.Get());
    if (data->HasCollisionMesh() && m_detection && !m_detection->AddInstance(*this))
        return ReportError(FormatString(texts::kCollisionMapFailed, m_name.c_str()));
    return true;
}

// Empties the slot's motion and name but keeps its clock, so play mode and frame outlast a change
// of motion.
void CInstance::ReleaseMotionOf(Resource resource)
{
    Withdraw(resource);
    const int slot = MotionSlot(resource);
    {
        thread::CCriticalLock lock(m_stateLock);
        m_motions[static_cast<std::size_t>(slot)].reset();
    }
    m_motionNames[static_cast<std::size_t>(slot)].clear();
}

// Unlike ReleaseMotionOf, this resets the clock of slot 1 as well.
void CInstance::DropNextMotion()
{
    Withdraw(kNextMotionResource);
    thread::CCriticalLock lock(m_stateLock);
    m_clocks[1] = {};
    m_motions[1].reset();
}

// The old motion goes even if the new one is refused. An empty motion name on a named instance is
// a plain release and answers true.
bool CInstance::StartMotionLoad(Resource resource, const std::string& name)
{
    ReleaseMotionOf(resource);
    const bool next = resource == kNextMotionResource;
    if (m_name.empty())
        return ReportError(
            FormatString(next ? texts::kNextMotionWithoutObject : texts::kMotionWithoutObject, name.c_str()));
    m_motionNames[static_cast<std::size_t>(MotionSlot(resource))] = name;
    if (name.empty())
        return true;
    m_jobs[resource].name = m_name;
    m_jobs[resource].motionName = name;
    return StartLoad(resource, next ? &CInstance::LoadNextMotionHalf : &CInstance::LoadMotionHalf);
}

// Shared by both motion slots. The file is loaded without the lock, which is taken only to put the
// result in place.
bool CInstance::LoadAnyMotionHalf(Resource resource)
{
    const SJob& job = m_jobs[resource];
    auto motion = std::make_unique<CMotionRef>(m_resources);
    if (!motion->Load(job.name, job.motionName)) {
        const char* text = resource == kNextMotionResource ? texts::kNextMotionLoadFailed : texts::kMotionLoadFailed;
        ReportError(FormatString(text, job.name.c_str(), job.motionName.c_str()));
        return EndLoad(resource, false);
    }
    // The model's entry for the motion gives its frames; without one the
    // motion's own frames play and loop.
    const CMotionData* data = motion->Get();
    // Frames count from 0: a motion of 60 frames ends at 59. Without data the range is the single
    // frame 0.
    const float last = data ? static_cast<float>(data->GetFrameCount() - 1) : 0.0f;
    SPolyMotionEntry range{{}, {}, 0.0f, last, 0.0f, last};
    // The counted reference keeps the model, and with it the entry found below, alive until the
    // range is copied.
    const common::CCountedRef<CPolyData> model = GetPolyData();
    if (model) {
        if (const SPolyMotionEntry* entry = FindPolyMotionEntry(model->GetMotionEntries(), job.motionName))
            range = *entry;
    }
    thread::CCriticalLock lock(m_stateLock);
    const std::size_t slot = static_cast<std::size_t>(MotionSlot(resource));
    // Only the range is written; mode and current frame stay as they were set before or during the
    // load.
    SMotionClock& clock = m_clocks[slot];
    clock.firstFrame = range.frameStart;
    clock.lastFrame = range.frameEnd;
    clock.loopFirstFrame = range.loopStart;
    clock.loopLastFrame = range.loopEnd;
    m_motions[slot] = std::move(motion);
    return EndLoad(resource, true);
}

// Asks for the motion in the model's folder: model "a" and motion "run" give "a\run.mot". A
// nameless instance has none.
bool CInstance::ExistsMotion(const std::string& name) const
{
    return !m_name.empty() && m_resources && m_resources->Exists(m_name + "\\" + name + ".mot");
}

bool CInstance::LoadLightParams()
{
    Withdraw(kLightResource);
    {
        thread::CCriticalLock lock(m_stateLock);
        m_lightParams.reset();
    }
    if (m_name.empty())
        return true;
    m_jobs[kLightResource].name = m_name;
    m_jobs[kLightResource].load = m_nameLoads;
    return StartLoad(kLightResource, &CInstance::LoadLightParamsHalf);
}

bool CInstance::LoadLightParamsHalf()
{
    const std::string& name = m_jobs[kLightResource].name;
    std::unique_ptr<CLightParamList> list = m_resources ? m_resources->LoadLightParamList(name) : nullptr;
    if (!list) {
        ReportError(FormatString(texts::kLightParamsLoadFailed, name.c_str()));
        return EndLoad(kLightResource, false);
    }
    thread::CCriticalLock lock(m_stateLock);
    m_lightParams = std::move(list);
    return EndLoad(kLightResource, true);
}

// Leaves m_lightParams non-null, which its callers rely on when they dereference it. A block
// already there is kept.
void CInstance::EnsureLightParams()
{
    // A block still loading is the job's.
    Withdraw(kLightResource);
    thread::CCriticalLock lock(m_stateLock);
    if (!m_lightParams)
        m_lightParams = std::make_unique<CLightParamList>();
}

void CInstance::CopyLightParamsFrom(const CLightParamList& source)
{
    EnsureLightParams();
    thread::CCriticalLock lock(m_stateLock);
    *m_lightParams = source;
}

bool CInstance::SaveLightParams(const std::string& fileName)
{
    if (m_type != kLightParams || fileName.empty())
        return false;
    EnsureLightParams();
    fileimage::CFileImageMaker maker;
    GetLightParams()->Save(maker);
    const std::vector<std::uint8_t>& image = maker.GetImage();
    return WriteWholeFile(fileName, image.data(), static_cast<int>(image.size()));
}

// The pending play mode goes too, so one meant for the old effect does not start the next.
void CInstance::ReleaseParticleEffect()
{
    Withdraw(kEffectResource);
    thread::CCriticalLock lock(m_stateLock);
    m_effect.reset();
    m_pendingPlayMode = 0;
}

bool CInstance::LoadParticleEffect()
{
    ReleaseParticleEffect();
    if (m_name.empty())
        return true;
    m_jobs[kEffectResource].name = m_name;
    m_jobs[kEffectResource].load = m_nameLoads;
    return StartLoad(kEffectResource, &CInstance::LoadParticleEffectHalf);
}

// Fills clock 0, the one the current motion uses, with the effect's frame range.
bool CInstance::LoadParticleEffectHalf()
{
    const std::string& name = m_jobs[kEffectResource].name;
    std::shared_ptr<CParticleEffect> effect = m_resources ? m_resources->LoadParticleEffect(name) : nullptr;
    if (!effect) {
        ReportError(FormatString(texts::kParticleEffectLoadFailed, name.c_str()));
        return EndLoad(kEffectResource, false);
    }
    std::int32_t first = 0;
    std::int32_t last = 0;
    effect->GetFrameRange(first, last);
    std::int32_t loopFirst = effect->GetLoopStartFrame();
    std::int32_t loopLast = effect->GetLoopEndFrame();
    // One missing end drops both: with frames 0 to 90 and a loop of 10 to -1, the loop becomes 0
    // to 90.
    if (loopFirst == -1 || loopLast == -1) {
        loopFirst = first;
        loopLast = last;
    }
    thread::CCriticalLock lock(m_stateLock);
    SMotionClock& clock = m_clocks[0];
    clock.firstFrame = static_cast<float>(first);
    clock.lastFrame = static_cast<float>(last);
    clock.loopFirstFrame = static_cast<float>(loopFirst);
    clock.loopLastFrame = static_cast<float>(loopLast);
    // Applies a play mode that was waiting for the effect, then clears it so that it takes hold
    // once.
    if (m_pendingPlayMode == SMotionClock::kPlayOnce || m_pendingPlayMode == SMotionClock::kLoop) {
        clock.mode = m_pendingPlayMode;
        m_pendingPlayMode = 0;
    }
    m_effect = std::move(effect);
    return EndLoad(kEffectResource, true);
}

// Runs on the calling thread without a job. A missing base.png fails, and SetName then clears the
// name.
bool CInstance::CountBillboardFrames()
{
    m_billboardFrames = 0;
    if (m_name.empty())
        return true;
    // The name is a folder holding base.png, base[1].png, base[2].png, ...
    const std::string base = m_name + "\\" + GetFileName(m_name);
    if (!m_resources || !m_resources->Exists(base + ".png"))
        return false;
    // Counting stops at the first gap: base.png, base[1].png and base[3].png give 2 frames.
    int count = 1;
    while (m_resources->Exists(base + FormatString("[%d]", count) + ".png"))
        ++count;
    m_billboardFrames = count;
    return true;
}

} // namespace sealengine
