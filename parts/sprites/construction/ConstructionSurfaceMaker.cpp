/*
 * Looks a program up among the kept pictures before drawing it; direct calls and worker jobs both
 * go through Execute, so they share one cache. The lock guards the cache list alone and is not
 * held while commands run, so two threads can draw at once. A picture whose last user has let go
 * stays until the next purge, which each newly drawn picture brings about.
 */
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"

#include "foundation/thread/WorkerThread.h"
#include "parts/sprites/construction/ConstructionExecutor.h"
#include "parts/sprites/construction/ConstructionThreadSurface.h"

namespace partsengine {

namespace {

// Holders of the surface besides the caller's reference being counted.
int ReferenceCount(ISurface* surface)
{
    // AddRef's result is taken as the new count, so one comes off: a surface held by the cache and
    // one sprite gives 3 - 1 = 2.
    const int count = surface->AddRef() - 1;
    surface->Release();
    return count;
}

} // namespace

CConstructionSurfaceMaker::~CConstructionSurfaceMaker()
{
    // No job may run while the cache goes.
    m_worker.Clear();
    thread::CCriticalLock lock(m_lock);
    for (SEntry& entry : m_cache)
        entry.surface->Release();
    m_cache.clear();
}

ISurface* CConstructionSurfaceMaker::Execute(const CConstructionProcessList& program, bool& failed)
{
    failed = false;
    if (program.IsEmpty())
        return nullptr;
    if (ISurface* cached = FindCachedSurface(program))
        return cached;
    CConstructionExecutor executor;
    for (const CConstructionProcess& process : program.GetAll()) {
        // A record with an unknown command is passed over without counting as a failure.
        if (!IsConstructionCommand(process.command))
            continue;
        if (!executor.Run(process)) {
            failed = true;
            break;
        }
    }
    ISurface* surface = executor.TakePicture();
    if (!surface) {
        failed = true;
        return nullptr;
    }
    AddCachedSurface(surface, program);
    return surface;
}

CConstructionThreadSurface* CConstructionSurfaceMaker::MakeThreadSurface(const CConstructionProcessList& program)
{
    if (!m_worker.IsRunning() && !m_worker.Start())
        return nullptr;
    auto* surface = new CConstructionThreadSurface(this, program);
    m_worker.Add(new thread::CLockedWorkerThread<CConstructionThreadSurface, bool>(surface,
                                                                                    &CConstructionThreadSurface::Build));
    return surface;
}

ISurface* CConstructionSurfaceMaker::FindCachedSurface(const CConstructionProcessList& program)
{
    thread::CCriticalLock lock(m_lock);
    for (const SEntry& entry : m_cache) {
        if (entry.program == program) {
            entry.surface->AddRef();
            return entry.surface;
        }
    }
    return nullptr;
}

void CConstructionSurfaceMaker::AddCachedSurface(ISurface* surface, const CConstructionProcessList& program)
{
    PurgeCache();
    if (!surface)
        return;
    thread::CCriticalLock lock(m_lock);
    // Two threads may have drawn equal programs at once: the first picture in is kept, the later
    // one stays with its caller alone.
    for (const SEntry& entry : m_cache)
        if (entry.program == program)
            return;
    surface->AddRef();
    m_cache.push_back({program, surface});
}

void CConstructionSurfaceMaker::PurgeCache()
{
    thread::CCriticalLock lock(m_lock);
    std::erase_if(m_cache, [](SEntry& entry) {
        // 1 is the cache's own reference. The lock keeps FindCachedSurface from handing the
        // picture out between this count and the release.
        if (ReferenceCount(entry.surface) != 1)
            return false;
        entry.surface->Release();
        return true;
    });
}

std::size_t CConstructionSurfaceMaker::GetCacheCount()
{
    thread::CCriticalLock lock(m_lock);
    return m_cache.size();
}

} // namespace partsengine
