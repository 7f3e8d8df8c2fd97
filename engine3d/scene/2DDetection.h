#pragma once

#include "engine3d/core/PolyRecords.h"
#include "engine3d/scene/2DDetectionGrid.h"
#include "foundation/common/CountedRef.h"
#include "foundation/thread/CriticalSection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IWorkerThread;

namespace sealengine {

class CPolyData;

// What the detection service reads of a model instance; the instance's
// address is its identity in the registry.
class IDetectionInstance {
public:
    // The polygon data, read under the instance's reader lock, with a
    // reference for the caller; empty while the instance has none.
    virtual common::CCountedRef<CPolyData> GetPolyData() = 0;
    // The triangles of the data's meshes named "collision", in model
    // space; false when they cannot be read.
    virtual bool ReadCollisionTriangles(CPolyData& data, std::vector<STriangleCorners>& triangles) = 0;
    // The position, read under the instance's critical section.
    virtual math3d::S3D GetPosition() = 0;

protected:
    ~IDetectionInstance() = default;
};

// A layer's ground: the registry of its instances' ground triangles and the
// collision grid built from them. A rebuild makes the new grid outside both
// locks, so the script's queries wait only for the swap; the registry lock
// and the grid lock are never held together.
class C2DDetection {
public:
    C2DDetection() = default;
    C2DDetection(const C2DDetection&) = delete;
    C2DDetection& operator=(const C2DDetection&) = delete;

    // Registers the instance's ground, replacing what it had, and rebuilds.
    // True, with nothing changed, while it has no polygon data; false,
    // registry unchanged, when its triangles cannot be read.
    bool AddInstance(IDetectionInstance& instance);
    // No rebuild: the caller queues one (MakeRebuildJob).
    void RemoveInstance(const IDetectionInstance& instance);
    void Rebuild();
    // A worker job that calls Rebuild; the caller keeps the service until
    // the job has run or was removed.
    IWorkerThread* MakeRebuildJob();
    void Clear();

    // The highest ground at (x, z); false without a grid or off the ground.
    bool GetHeight(float x, float z, float& y);
    // Without a grid: out = from, false.
    bool Move(float radius, const math3d::S3D& from, const math3d::S3D& to, math3d::S3D& out);
    bool FindPath(const math3d::S3D& start, const math3d::S3D& goal, const CCamera& camera,
                  const SProjectionRecord& projection);
    std::vector<math3d::S3D> GetPath();
    std::vector<math3d::S3D> GetSmoothPath();
    bool PickSegment(const math3d::S3D& start, const math3d::S3D& end, const math3d::SMatrix& viewProjection,
                     math3d::S3D& out);
    // True without a grid.
    bool AppendDebugLines(std::vector<SDebugLine>& lines);

private:
    thread::CCriticalSection m_registryLock;
    thread::CCriticalSection m_gridLock;
    // Under the registry lock.
    std::map<const IDetectionInstance*, CDetectPolygonListRef> m_registry;
    // Counts the registry copies rebuilds take, under the registry lock.
    std::uint64_t m_snapshots = 0;
    // Under the grid lock. Rebuilds run on the worker and on the main
    // thread at once, so an older copy may finish last: a grid goes in only
    // when its copy is newer than the installed one's.
    std::unique_ptr<C2DDetectionGrid> m_grid;
    std::uint64_t m_gridSnapshot = 0;
};

} // namespace sealengine
