/*
 * Collects the ground triangles of registered instances and answers height, move, path and pick
 * queries from a grid built over all of them. Data flows one way: an instance's triangles become a
 * shared list in the registry, Rebuild copies the list references and builds a grid, and the
 * queries read that grid. Each query holds the grid lock for its whole call, so the grid cannot be
 * swapped out midway.
 */
#include "engine3d/scene/2DDetection.h"

#include "engine3d/core/PolyData.h"

#include "foundation/thread/WorkerThread.h"

namespace sealengine {

bool C2DDetection::AddInstance(IDetectionInstance& instance)
{
    const common::CCountedRef<CPolyData> data = instance.GetPolyData();
    if (!data.Get())
        return true;
    // The instance takes its own locks while it is read, so the registry lock is taken only
    // afterwards and does not nest with them.
    std::vector<STriangleCorners> triangles;
    if (!instance.ReadCollisionTriangles(*data.Get(), triangles))
        return false;
    // Shared and const, so a rebuild can go on reading the list after the instance was removed or
    // registered anew.
    auto list = std::make_shared<const CDetectPolygonList>(triangles, instance.GetPosition());
    {
        thread::CCriticalLock lock(m_registryLock);
        m_registry[&instance] = std::move(list);
    }
    Rebuild();
    return true;
}

void C2DDetection::RemoveInstance(const IDetectionInstance& instance)
{
    // The installed grid still holds the instance's triangles until a rebuild replaces it.
    thread::CCriticalLock lock(m_registryLock);
    m_registry.erase(&instance);
}

void C2DDetection::Rebuild()
{
    std::vector<CDetectPolygonListRef> lists;
    std::uint64_t snapshot = 0;
    {
        thread::CCriticalLock lock(m_registryLock);
        lists.reserve(m_registry.size());
        for (const auto& [instance, list] : m_registry)
            lists.push_back(list);
        // Numbered under the same lock as the copy, so a higher number means a later state of the
        // registry.
        snapshot = ++m_snapshots;
    }
    auto grid = std::make_unique<C2DDetectionGrid>(lists);
    {
        thread::CCriticalLock lock(m_gridLock);
        // If copies 4 and 5 are built at once and 5 is installed first, 4 > 5 fails and the older
        // grid is dropped.
        if (snapshot > m_gridSnapshot) {
            m_grid.swap(grid);
            m_gridSnapshot = snapshot;
        }
    }
    // The grid replaced (or the one that came too late) goes outside the
    // lock.
}

IWorkerThread* C2DDetection::MakeRebuildJob()
{
    return new thread::CWorkerThread<C2DDetection, void>(this, &C2DDetection::Rebuild);
}

// The snapshot counters keep running, so a rebuild started after this still gets a number above
// the installed one.
void C2DDetection::Clear()
{
    std::unique_ptr<C2DDetectionGrid> old;
    {
        thread::CCriticalLock lock(m_gridLock);
        old.swap(m_grid);
    }
    old.reset();
    thread::CCriticalLock lock(m_registryLock);
    m_registry.clear();
}

bool C2DDetection::GetHeight(float x, float z, float& y)
{
    thread::CCriticalLock lock(m_gridLock);
    return m_grid && m_grid->GetHeight(x, z, y);
}

bool C2DDetection::Move(float radius, const math3d::S3D& from, const math3d::S3D& to, math3d::S3D& out)
{
    thread::CCriticalLock lock(m_gridLock);
    if (!m_grid) {
        out = from;
        return false;
    }
    return m_grid->Move(radius, from, to, out);
}

// The path is stored in the grid itself, so it lasts until the next search or until a rebuild
// swaps the grid; after a swap both path getters return nothing.
bool C2DDetection::FindPath(const math3d::S3D& start, const math3d::S3D& goal, const CCamera& camera,
                            const SProjectionRecord& projection)
{
    thread::CCriticalLock lock(m_gridLock);
    return m_grid && m_grid->FindPath(start, goal, camera, projection);
}

// Returns a copy made under the lock, which stays valid when the grid is replaced.
std::vector<math3d::S3D> C2DDetection::GetPath()
{
    thread::CCriticalLock lock(m_gridLock);
    return m_grid ? m_grid->GetPath() : std::vector<math3d::S3D>();
}

std::vector<math3d::S3D> C2DDetection::GetSmoothPath()
{
    thread::CCriticalLock lock(m_gridLock);
    return m_grid ? m_grid->GetSmoothPath() : std::vector<math3d::S3D>();
}

bool C2DDetection::PickSegment(const math3d::S3D& start, const math3d::S3D& end, const math3d::SMatrix& viewProjection,
                               math3d::S3D& out)
{
    thread::CCriticalLock lock(m_gridLock);
    return m_grid && m_grid->PickSegment(start, end, viewProjection, out);
}

bool C2DDetection::AppendDebugLines(std::vector<SDebugLine>& lines)
{
    thread::CCriticalLock lock(m_gridLock);
    if (m_grid)
        m_grid->AppendDebugLines(lines);
    return true;
}

} // namespace sealengine
