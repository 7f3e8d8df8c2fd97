#include "parts/flat/FlatEngine.h"

#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/thread/WorkerThread.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatSprite.h"
#include "parts/sprites/SpriteFactory.h"

namespace partsengine {

namespace {

constexpr char kExtension[] = ".flat";
// "／効果音": the archive entry of a Flat's sound effect follows its name.
constexpr char kSoundEffectSuffix[] = "\x81\x5e\x8c\xf8\x89\xca\x89\xb9";

// A loose file that is there and reads; an empty file counts as read. A
// Flat with its pictures, or its sound effect: no writer comes near this.
bool ReadPresentFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    constexpr std::uint32_t kMaxFileBytes = 256u << 20;
    return IsPresentFile(path) && ReadWholeFile(path, kMaxFileBytes, bytes) == EBoundedRead::Read;
}

// The loose sound effect beside a Flat's path: ".wav", else ".ogg".
bool ReadLooseSoundEffect(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    return ReadPresentFile(path + ".wav", bytes) || ReadPresentFile(path + ".ogg", bytes);
}

} // namespace

std::string MakeFirstFlatPath(const std::string& name)
{
    return MakeDebugFilePath(true, "Flat", RemoveExtension(name));
}

std::string MakeLastFlatPath(const std::string& name)
{
    return MakeDebugFilePath(false, "Flat", RemoveExtension(name));
}

CFlatEngine::CFlatEngine() : m_mainThread(std::this_thread::get_id()) {}

CFlatEngine::~CFlatEngine()
{
    Clear();
}

void CFlatEngine::Clear()
{
    // No job may run while the cache goes; the queued ones are released
    // here, on the main thread.
    m_worker.Clear();
    m_archive.Clear();
    std::map<std::string, CFlatData*> cache;
    {
        thread::CCriticalLock lock(m_cacheLock);
        cache.swap(m_cache);
    }
    for (auto& [key, data] : cache)
        data->Release();
    RunMainThreadReleases();
}

bool CFlatEngine::Initialize()
{
    Clear();
    return m_archive.Initialize();
}

bool CFlatEngine::IsBusy()
{
    RunMainThreadReleases();
    return m_worker.IsBusy();
}

void CFlatEngine::ReleaseOnMainThread(std::function<void()> release)
{
    if (IsMainThread()) {
        release();
        return;
    }
    thread::CCriticalLock lock(m_releaseLock);
    m_releases.push_back(std::move(release));
}

void CFlatEngine::RunMainThreadReleases()
{
    if (!IsMainThread())
        return;
    std::vector<std::function<void()>> releases;
    {
        thread::CCriticalLock lock(m_releaseLock);
        releases.swap(m_releases);
    }
    // A release may hand over more (a sprite's last Flat): those run too.
    for (auto& release : releases)
        release();
}

void CFlatEngine::PurgeCache()
{
    std::vector<CFlatData*> unused;
    {
        thread::CCriticalLock lock(m_cacheLock);
        std::erase_if(m_cache, [&](const auto& entry) {
            if (entry.second->GetReferenceCount() != 1)
                return false;
            unused.push_back(entry.second);
            return true;
        });
    }
    for (CFlatData* data : unused)
        ReleaseOnMainThread([data] { data->Release(); });
}

std::size_t CFlatEngine::GetCacheCount()
{
    thread::CCriticalLock lock(m_cacheLock);
    return m_cache.size();
}

std::size_t CFlatEngine::GetPendingReleaseCount()
{
    thread::CCriticalLock lock(m_releaseLock);
    return m_releases.size();
}

CFlatData* CFlatEngine::GetFlatData(const std::string& name)
{
    RunMainThreadReleases();
    const std::string key = RemoveExtension(name);
    PurgeCache();
    {
        thread::CCriticalLock lock(m_cacheLock);
        const auto found = m_cache.find(key);
        if (found != m_cache.end()) {
            found->second->AddRef();
            return found->second;
        }
    }
    // Loaded outside the lock: another thread may load the same Flat
    // meanwhile, and the first one cached stays.
    CFlatData* loaded = Load(key);
    if (!loaded)
        return nullptr;
    thread::CCriticalLock lock(m_cacheLock);
    const auto [entry, inserted] = m_cache.try_emplace(key, loaded);
    entry->second->AddRef();
    if (!inserted) {
        lock.Unlock();
        ReleaseOnMainThread([loaded] { loaded->Release(); });
    }
    return entry->second;
}

bool CFlatEngine::ReadSoundEffect(const std::string& key, std::vector<std::uint8_t>& bytes)
{
    const bool loose = IsLooseFiles() && IsPathInsideFolder(key);
    return (loose && ReadLooseSoundEffect(MakeFirstFlatPath(key), bytes)) ||
           m_archive.Read(key + kSoundEffectSuffix, bytes) ||
           (loose && ReadLooseSoundEffect(MakeLastFlatPath(key), bytes));
}

CFlatData* CFlatEngine::LoadBytes(const std::vector<std::uint8_t>& bytes)
{
    auto* data = new CFlatData;
    if (!bytes.empty() && bytes.size() <= 0x7fffffffu && data->Load(bytes.data(), static_cast<int>(bytes.size())))
        return data;
    // A partly filled Flat holds pictures too.
    ReleaseOnMainThread([data] { data->Release(); });
    return nullptr;
}

CFlatData* CFlatEngine::Load(const std::string& key)
{
    // Loose files stay inside their folders: a name that leads out of them
    // (a "..", a rooted path, a drive) finds only archive entries.
    const bool loose = IsLooseFiles() && IsPathInsideFolder(key);
    std::vector<std::uint8_t> bytes;
    CFlatData* data = nullptr;
    // A file or entry that is there but does not load counts as missing.
    if (loose && ReadPresentFile(MakeFirstFlatPath(key) + kExtension, bytes))
        data = LoadBytes(bytes);
    if (!data && m_archive.Read(key, bytes))
        data = LoadBytes(bytes);
    if (!data && loose && ReadPresentFile(MakeLastFlatPath(key) + kExtension, bytes))
        data = LoadBytes(bytes);
    if (!data)
        return nullptr;
    if (ReadSoundEffect(key, bytes) &&
        (bytes.size() > 0x7fffffffu || !data->AddSound("", bytes.data(), static_cast<int>(bytes.size())))) {
        ReleaseOnMainThread([data] { data->Release(); });
        return nullptr;
    }
    return data;
}

bool CFlatEngine::ExistsFlat(const std::string& name)
{
    RunMainThreadReleases();
    if (IsLooseFiles() && IsPathInsideFolder(name) &&
        (IsPresentFile(MakeFirstFlatPath(name) + kExtension) || IsPresentFile(MakeLastFlatPath(name) + kExtension)))
        return true;
    return m_archive.Exists(name);
}

bool CFlatEngine::QueueLoad(CFlatSprite* sprite)
{
    RunMainThreadReleases();
    if (!m_worker.IsRunning() && !m_worker.Start())
        return false;
    m_worker.Add(new thread::CLockedWorkerThread<CFlatSprite, bool>(sprite, &CFlatSprite::RunLoadJob));
    return true;
}

CFlatEngine* GetFlatEngine(const CGUIEngine& engine)
{
    // The Flat kind is only ever made by the creator below.
    return static_cast<CFlatEngine*>(engine.GetService(EGUIEngineService::Flat));
}

void RegisterFlatEngine()
{
    RegisterGUIEngineService(EGUIEngineService::Flat, [](CLLPartsFactory& factory) -> std::unique_ptr<IGUIEngineService> {
        auto engine = std::make_unique<CFlatEngine>();
        factory.SetFlatEngine(engine.get());
        return engine;
    });
    RegisterSpriteCreator(kSpriteFlat, &CFlatSprite::Create);
}

} // namespace partsengine
