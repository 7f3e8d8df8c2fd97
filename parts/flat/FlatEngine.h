#pragma once

#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/WorkerThreadManager.h"
#include "data/obkfactory/OBKFactory.h"
#include "parts/core/GUIEngineService.h"
#include "parts/flat/EngineArchive.h"

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace partsengine {

class CFlatData;
class CFlatSprite;
class CGUIEngine;

// Finds, loads and caches Flats for the parts: the Flat archive (the
// script's name followed by "Flat.obk", archive 3), and in debug mode
// loose ".flat" files in "DebugData\01_First\Flat" before it and in
// "DebugData\02_Last\Flat" after it; each Flat may bring a sound effect
// of its own. A name and the same name with ".flat" are one Flat. Sprites
// load at once or on the engine's worker. The cache shares one loaded Flat
// among all sprites showing it and lets it go once only the cache holds it.
//
// Sprites, views and Flat data are destroyed on the main thread only (the
// thread that made the engine): what the worker would release last is
// handed to a list the main thread empties at its next call here.
class CFlatEngine final : public IGUIEngineService {
public:
    CFlatEngine();
    ~CFlatEngine() override;
    CFlatEngine(const CFlatEngine&) = delete;
    CFlatEngine& operator=(const CFlatEngine&) = delete;

    // False without the archive factory, the main system or the start ini;
    // a missing archive file is no failure.
    bool Initialize() override;
    bool IsBusy() override;

    // The Flat with a reference for the caller; null when it is found
    // nowhere, does not load, or its sound effect is empty. Any thread.
    CFlatData* GetFlatData(const std::string& name);
    // Whether a Flat of the name can be found; nothing is read.
    bool ExistsFlat(const std::string& name);
    // Queues the sprite's asynchronous load, starting the worker when it
    // does not run; false when it cannot start.
    bool QueueLoad(CFlatSprite* sprite);
    // Stops the worker, drops its queued jobs, lets go of the archive and
    // of every cached Flat.
    void Clear();

    // Runs the release now on the main thread; from another thread it waits
    // for the main thread's next call here.
    void ReleaseOnMainThread(std::function<void()> release);
    // The releases handed over by the worker; main thread.
    void RunMainThreadReleases();
    bool IsMainThread() const { return std::this_thread::get_id() == m_mainThread; }

    std::size_t GetCacheCount();
    // Releases handed over by the worker that wait for the main thread.
    std::size_t GetPendingReleaseCount();
    bool IsLooseFiles() const { return m_archive.IsLooseFiles(); }
    thread::CWorkerThreadManager& GetWorker() { return m_worker; }

private:
    // Drops every cached Flat nobody else holds.
    void PurgeCache();
    // The Flat from the first place that has one that loads, with its
    // sound effect; null when none.
    CFlatData* Load(const std::string& key);
    // A new Flat read from the bytes (one reference), or null.
    CFlatData* LoadBytes(const std::vector<std::uint8_t>& bytes);
    bool ReadSoundEffect(const std::string& key, std::vector<std::uint8_t>& bytes);

    thread::CWorkerThreadManager m_worker;
    CEngineArchive m_archive{obkfactory::kFlatArchive, "Flat.obk"};
    thread::CCriticalSection m_cacheLock;
    std::map<std::string, CFlatData*> m_cache;
    std::thread::id m_mainThread;
    thread::CCriticalSection m_releaseLock;
    std::vector<std::function<void()>> m_releases;
};

// The loose file of the name (its extension dropped) in the first and the
// last debug folder, without the ".flat".
std::string MakeFirstFlatPath(const std::string& name);
std::string MakeLastFlatPath(const std::string& name);

// Registers the Flat engine with the parts engine root (engines made from
// now on own one and hand it to their parts) and the Flat sprite as the
// kind of type 26.
void RegisterFlatEngine();
// The engine root's Flat engine; null when it was made without one.
CFlatEngine* GetFlatEngine(const CGUIEngine& engine);

} // namespace partsengine
