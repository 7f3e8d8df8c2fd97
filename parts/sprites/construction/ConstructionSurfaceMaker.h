#pragma once

#include "foundation/graphics/Surface.h"
#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/WorkerThreadManager.h"
#include "parts/sprites/construction/ConstructionProcessList.h"

#include <cstddef>
#include <vector>

namespace partsengine {

class CConstructionThreadSurface;

// Turns construction programs into pictures, on the calling thread or on
// a worker of its own, and keeps each finished picture for as long as
// somebody holds it, so that an equal program gets the same surface
// without drawing again. Command failures go to the developer log.
class CConstructionSurfaceMaker {
public:
    CConstructionSurfaceMaker() = default;
    // Stops the worker, releasing queued jobs unrun, then empties the cache.
    virtual ~CConstructionSurfaceMaker();
    CConstructionSurfaceMaker(const CConstructionSurfaceMaker&) = delete;
    CConstructionSurfaceMaker& operator=(const CConstructionSurfaceMaker&) = delete;

    // The program's picture with a reference for the caller, or null: an
    // empty program gives null with failed false; one that never makes a
    // picture gives null with failed set. A failing command stops the
    // program and sets failed; the picture drawn so far is still returned.
    // Any thread.
    ISurface* Execute(const CConstructionProcessList& program, bool& failed);

    // A new empty surface (one reference, the caller's) that shows the
    // program's picture once the worker has built it; null when the worker
    // cannot be started.
    CConstructionThreadSurface* MakeThreadSurface(const CConstructionProcessList& program);

    // The cached picture of an equal program with a reference added, or null.
    ISurface* FindCachedSurface(const CConstructionProcessList& program);
    // Purges, then keeps the surface under a copy of the program unless an
    // equal program is kept already.
    void AddCachedSurface(ISurface* surface, const CConstructionProcessList& program);
    // Drops every picture nobody but the cache holds.
    void PurgeCache();
    std::size_t GetCacheCount();

    // A threaded build is queued or running.
    bool IsBusy() { return m_worker.IsBusy(); }
    // The worker the threaded builds run on (tests queue jobs of their own
    // on it to hold it).
    thread::CWorkerThreadManager& GetWorker() { return m_worker; }

private:
    struct SEntry {
        CConstructionProcessList program;
        ISurface* surface;
    };

    thread::CWorkerThreadManager m_worker;
    thread::CCriticalSection m_lock;
    std::vector<SEntry> m_cache;
};

} // namespace partsengine
