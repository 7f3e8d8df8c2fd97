#pragma once

#include "engine3d/core/LightParamList.h"
#include "engine3d/core/MotionRef.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/scene/2DDetection.h"
#include "engine3d/scene/DebugLine.h"
#include "engine3d/scene/MotionClock.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CInstanceTable;
class CModelResourceManager;
class CParticleEffect;
class CPolyData;

// One placed thing of a 3-D layer: a model, a skinned model, a billboard, a
// light block, a particle effect or a list of lines. It keeps what the
// script sets and the resources loaded for it; the renderer's views draw
// it. Loads run inline or as jobs on the layer's worker; a job writes only
// its own resource and clears its loading flag when it ends, whatever the
// result, so the frame never waits and a missing file never leaves the
// layer loading for ever. Everything else belongs to the main thread.
class CInstance final : public IDetectionInstance {
public:
    enum Type : std::int32_t {
        kEmpty = 0,
        kPolygonModel = 1,
        kMotionModel = 2,
        kBillboard = 3,
        kLightParams = 4,
        kParticleEffect = 8,
        kLineList = 9,
        kPolygonModelApart = 10,
        kMotionModelApart = 11,
    };
    // The resources that load, each with its loading flag and job.
    enum Resource { kPolyResource, kMotionResource, kNextMotionResource, kLightResource, kEffectResource, kResources };
    static constexpr int kTargetCount = 16;

    // Everything given is borrowed; the detection may be null.
    CInstance(CModelResourceManager* resources, CInstanceTable* table, bool threadLoading, C2DDetection* detection,
              thread::CWorkerThreadManager* worker);
    ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // Releases every resource and forgets the name; the library calls it
    // before it changes the type.
    void Clear();
    // Loads what the type takes for the name. The same name again loads
    // nothing and succeeds; types that load nothing answer false keeping
    // the name. A queued load answers true; a load that fails leaves the
    // instance without a name (a worker's failure from the next model
    // build), so that the same name loads again.
    bool SetName(const std::string& name);
    bool LoadPolyData();
    void ReleasePolyData();
    // A model of the triangles in place of a named one.
    bool BuildPolyData(const std::vector<math3d::S3D>& positions, const std::vector<math3d::SFloat4>& colours,
                       bool withCollision);
    bool LoadMotion(const std::string& name) { return StartMotionLoad(kMotionResource, name); }
    bool LoadNextMotion(const std::string& name) { return StartMotionLoad(kNextMotionResource, name); }
    void ReleaseMotion() { ReleaseMotionOf(kMotionResource); }
    void ReleaseNextMotion() { ReleaseMotionOf(kNextMotionResource); }
    // The next motion and its clock go; its name stays.
    void DropNextMotion();
    // Clocks and motions change places, once the loads of both are done;
    // the names stay.
    void SwapMotions();
    bool ExistsMotion(const std::string& name) const;
    // Kept for the effect's arrival while it loads.
    void SetPlayMode(std::int32_t mode);
    bool LoadLightParams();
    void EnsureLightParams();
    // The instance's own block, made when it has none, takes the values.
    void CopyLightParamsFrom(const CLightParamList& source);
    bool SaveLightParams(const std::string& fileName);
    bool LoadParticleEffect();
    void ReleaseParticleEffect();
    bool CountBillboardFrames();

    // False, keeping the old position, for a coordinate that is not finite.
    bool SetPosition(const math3d::S3D& position);
    math3d::S3D GetPosition() override;
    bool SetCorner(int index, const math3d::S3D& point);
    bool SetUV(int index, float u, float v);
    void SetAngles(const math3d::S3D& degrees);

    // base x scale x rotation x position.
    math3d::SMatrix GetWorldMatrix();
    // The point through the bone's matrix and the world matrix, the bone
    // in the bind pose until the instance is first posed; unchanged without
    // a bone of that index.
    math3d::S3D TransformByBone(const math3d::S3D& point, int bone);
    // Identity without a bone of that index.
    math3d::SMatrix GetBoneWorldMatrix(int bone);
    int GetBoneCount() const;
    bool GetBoneAngles(int bone, math3d::S3D& degrees) const;
    std::shared_ptr<CInstance> GetFirstTargetInstance() const { return GetTargetInstance(0); }
    std::shared_ptr<CInstance> GetTargetInstance(int index) const;

    void AddLine(const math3d::S3D& from, std::uint32_t fromColour, const math3d::S3D& to, std::uint32_t toColour);
    // The debug lines of the line instance become the outlines of this
    // skeleton's collision shapes, shapes a and b in colours of their own;
    // spheres take the line instance's x scale.
    void DrawCollisionLines(CInstance& lines, int a, int b);
    void BuildCollisionLines(int a, int b) { DrawCollisionLines(*this, a, b); }
    // The hit of the segment on the collision polygons nearest the viewer
    // by the matrix's depth; false without polygon data or a hit.
    bool Pick(const math3d::S3D& start, const math3d::S3D& end, const math3d::SMatrix& viewProjection,
              math3d::S3D& hit);

    void Save(fileimage::CFileImageMaker& maker);
    // False at the first field cut short and when a load the record asks
    // for fails; what was read stays.
    bool Load(fileimage::CFileImageAnalyser& reader);

    // The instance's part of the frame's model build: a failed worker
    // load's name goes, the clocks move on by t and the skeleton is posed.
    void Advance(float t);
    void UpdatePose(float t);

    bool IsLoading() const;
    bool IsLoading(Resource resource) const { return m_loading[resource].load(std::memory_order_acquire); }
    void SetThreadLoading(bool on) { m_threadLoading = on; }
    bool IsThreadLoading() const { return m_threadLoading; }

    // The detection service's reads.
    common::CCountedRef<CPolyData> GetPolyData() override;
    bool ReadCollisionTriangles(CPolyData& data, std::vector<STriangleCorners>& triangles) override;

    // What the script sets and the views read.
    std::int32_t GetType() const { return m_type; }
    void SetType(std::int32_t type) { m_type = type; }
    const std::string& GetName() const { return m_name; }
    const math3d::S3D& GetAngles() const { return m_angles; }
    const math3d::SMatrix& GetRotation() const { return m_rotation; }
    math3d::S3D scale{1.0f, 1.0f, 1.0f};
    std::vector<math3d::S3D> corners = std::vector<math3d::S3D>(4);
    std::vector<std::pair<float, float>> uvs{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    math3d::SFloat4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    math3d::SFloat4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    float alpha = 1.0f;
    float greyScale = 0.0f;
    bool visible = true;
    bool receivesShadow = false;
    bool castsShadow = false;
    // 0 and 1: a line list's depth test and write; 2: the edge flag.
    std::vector<std::int32_t> switches{1, 1, 0};
    bool followsLayerSpeed = true;
    float reservedValue = 0.0f;
    bool blendWithNextMotion = false;
    float blendWeight = 0.0f;
    std::vector<std::int32_t> targets = std::vector<std::int32_t>(kTargetCount, -1);
    float framesPerSecond = 30.0f;
    std::vector<SDebugLine> debugLines;
    bool userFlag = false;

    // A switch list cut short reads its missing entries as the defaults.
    std::int32_t GetSwitch(int index) const;
    SMotionClock GetMotionClock() const;
    SMotionClock GetNextMotionClock() const;
    void SetMotionClock(const SMotionClock& clock);
    void SetNextMotionClock(const SMotionClock& clock);
    const std::string& GetMotionName() const { return m_motionNames[0]; }
    const std::string& GetNextMotionName() const { return m_motionNames[1]; }
    std::int32_t GetBillboardFrameCount() const { return m_billboardFrames; }
    float GetBoundingMargin() const;
    void SetBoundingMargin(float margin);
    math3d::SMatrix GetBaseMatrix() const;
    // Held until the next load or release; null while none.
    const CLightParamList* GetLightParams() const;
    std::shared_ptr<CParticleEffect> GetParticleEffect() const;
    // The skeleton belongs to a running model job: read it only while the
    // polygon data is not loading.
    CSkeleton& GetSkeleton() { return m_skeleton; }
    // Null while the motion loads: its job writes the slot.
    CMotionRef* GetMotion() { return IsLoading(kMotionResource) ? nullptr : m_motions[0].get(); }
    CMotionRef* GetNextMotion() { return IsLoading(kNextMotionResource) ? nullptr : m_motions[1].get(); }

private:
    // What a job loads, copied before it is queued: the main thread may
    // change the instance's own fields meanwhile.
    struct SJob {
        common::CInterfacePtr<IWorkerThread> worker;
        bool (CInstance::*half)() = nullptr;
        std::string name;
        std::string motionName;
        bool merge = false;
        std::uint32_t load = 0;
    };

    // Sets the flag and runs the half inline, or queues it as a job.
    bool StartLoad(Resource resource, bool (CInstance::*half)());
    // Withdraws a queued job or waits for a running one; clears the flag.
    void Withdraw(Resource resource);
    // Waits for a running job, or runs a queued one here: the load is done
    // on return.
    void FinishLoad(Resource resource);
    // Takes a queued job off the worker unrun, or waits while it runs.
    void TakeBackJob(Resource resource);
    // The last step of every half: the flag clears, and a failed load of
    // the instance's name marks that load for the next model build.
    bool EndLoad(Resource resource, bool loaded);
    void ForgetFailedName();
    bool StartMotionLoad(Resource resource, const std::string& name);
    void ReleaseMotionOf(Resource resource);
    void EmptySkeleton();
    // The bone's matrix times the world matrix; false without a bone of that
    // index (or while the model loads).
    bool FindBoneWorldMatrix(int bone, math3d::SMatrix& out);
    void RemoveFromDetection();
    // The base matrix and bounding margin the model's settings give.
    void TakeModelPlacement(const CPolyData& data);

    bool LoadPolyDataHalf();
    bool LoadMotionHalf() { return LoadAnyMotionHalf(kMotionResource); }
    bool LoadNextMotionHalf() { return LoadAnyMotionHalf(kNextMotionResource); }
    bool LoadAnyMotionHalf(Resource resource);
    bool LoadLightParamsHalf();
    bool LoadParticleEffectHalf();

    std::int32_t m_type = kEmpty;
    std::string m_name;
    math3d::S3D m_angles;
    math3d::SMatrix m_rotation;
    thread::CCriticalObject<math3d::S3D> m_position;
    CSkeleton m_skeleton;
    std::array<std::string, 2> m_motionNames;
    std::int32_t m_billboardFrames = 0;
    bool m_threadLoading;

    // Written by jobs, read by the main thread: under the state lock.
    mutable thread::CCriticalSection m_stateLock;
    math3d::SMatrix m_baseMatrix;
    float m_boundingMargin = 0.1f;
    std::array<SMotionClock, 2> m_clocks;
    std::array<std::unique_ptr<CMotionRef>, 2> m_motions;
    std::unique_ptr<CLightParamList> m_lightParams;
    std::shared_ptr<CParticleEffect> m_effect;
    std::int32_t m_pendingPlayMode = 0;

    common::CInterfacePtr<CPolyData> m_polyData;
    std::array<std::atomic<bool>, kResources> m_loading{};
    std::array<SJob, kResources> m_jobs;
    // Loads of the name, numbered; a job that failed leaves its number.
    std::uint32_t m_nameLoads = 0;
    std::atomic<std::uint32_t> m_failedNameLoad{0};

    CModelResourceManager* m_resources;
    CInstanceTable* m_table;
    C2DDetection* m_detection;
    thread::CWorkerThreadManager* m_worker;
};

} // namespace sealengine
