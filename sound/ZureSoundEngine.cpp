/*
 * Owns the single sound engine of the process and carries it through its life.
 * CreateZureSoundEngine puts an unstarted engine in g_engine, and InitSoundEngine later builds the
 * group volumes, the output factory, the volume changer and the sound system, each step running
 * only if the one before worked. The changer links the stored settings to the channels: it gets
 * the group volumes and the activity flags. The end comes either from the main system releasing
 * the finaliser or from DestroyZureSoundEngine, and both ways lead through Shutdown, which can run
 * more than once.
 */
#include "sound/ZureSoundEngine.h"

#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/ProcessGlobals.h"
#include "sound/ChannelDebugInfo.h"
#include "sound/SoundSystem.h"
#include "sound/VolumeChanger.h"
#include "sound/output/DirectSound.h"

namespace zure {

namespace {

CZureSoundEngine* g_engine = nullptr;

} // namespace

int CZureSoundEngine::CFinalizer::Release()
{
    // The owner is cleared before the call, so a repeated or nested release finds null and the
    // engine is finalised at most once through here.
    if (IFinalizable* owner = m_owner) {
        m_owner = nullptr;
        owner->Finalize();
    }
    return 0;
}

CZureSoundEngine::CZureSoundEngine() = default;

CZureSoundEngine::~CZureSoundEngine()
{
    // The link is cut first, so a release that arrives while Shutdown runs cannot call back into
    // an engine being destroyed.
    m_finalizer.Forget();
    Shutdown();
}

bool CZureSoundEngine::Init()
{
    if (m_finalised)
        return false;
    if (m_initialised)
        return true;
    // A failed start leaves m_initialising set, so the next attempt ends here instead of building
    // on what the first one left.
    if (m_initialising)
        return false;
    m_initialising = true;
    if (!host::GetMainSystem()) {
        Shutdown();
        return false;
    }
    auto* timer = host::QueryMainSystem<ITimer>(IID_ITimer);
    if (!timer)
        return false;
    bool started = InitVolumes();
    if (started) {
        m_factory = CreateSoundBufferFactory();
        started = m_factory != nullptr;
    }
    if (started)
        started = CreateSoundSystem();
    if (started) {
        m_system = std::make_unique<CSoundSystem>(m_changer.get());
        started = m_system->Init(m_factory, timer);
    }
    if (started) {
        // The changer is handed the current volume and mute of each group before it is registered,
        // as registration comes too late for values already loaded.
        const int count = m_volumes.GetCount();
        for (int group = 0; group < count; ++group) {
            m_changer->OnVolumeChanged(group, m_volumes.GetVolume(group));
            m_changer->OnMuteChanged(group, m_volumes.GetMute(group));
        }
        m_volumes.AddCallback(m_changer.get());
        auto* callbacks = host::QueryMainSystem<ISetCallback>(IID_ISetCallback);
        started = callbacks != nullptr;
        if (callbacks)
            callbacks->Add(&m_finalizer);
    }
    if (!started) {
        Shutdown();
        return false;
    }
    m_initialised = true;
    m_initialising = false;
    return true;
}

bool CZureSoundEngine::InitVolumes()
{
    auto* list = host::QueryMainSystem<IEXReaderList>(IID_IEXReaderList); // a reference is added
    if (!list)
        return false;
    m_groupTree.SetReaderList(list);
    m_volumes.SetGroupTree(&m_groupTree);
    m_volumes.InitFromDefaults();
    m_volumesRead = true;
    m_volumes.Load();
    m_volumes.SetCount(m_groupTree.GetGroupCount());
    return true;
}

bool CZureSoundEngine::CreateSoundSystem()
{
    m_changer = std::make_unique<CVolumeChanger>(m_playWhenInactive, m_applicationActive, &m_groupTree);
    return true;
}

void CZureSoundEngine::Finalize()
{
    Shutdown();
    m_finalised = true;
}

bool CZureSoundEngine::Shutdown()
{
    // The system goes first because it was built with pointers to the changer and the factory.
    m_system.reset();
    m_changer.reset();
    if (m_factory) {
        m_factory->Release();
        m_factory = nullptr;
    }
    m_groupTree.SetReaderList(nullptr);
    m_volumes.ClearCallbacks();
    // Settings never read are not written: that would replace the player's
    // file with the defaults.
    const bool saved = !m_volumesRead || m_volumes.Save();
    m_initialised = false;
    return saved;
}

void CZureSoundEngine::ApplyActivity()
{
    // Before the start there is no changer; the flags stay in the members and CreateSoundSystem
    // passes them to its constructor.
    if (!m_changer)
        return;
    m_changer->SetPlayWhenInactive(m_playWhenInactive);
    m_changer->SetApplicationActive(m_applicationActive);
    m_changer->ApplyToAllChannels();
}

void CZureSoundEngine::SetApplicationActive(bool active)
{
    if (active == m_applicationActive)
        return;
    m_applicationActive = active;
    ApplyActivity();
}

void CZureSoundEngine::SetPlayWhenInactive(bool play)
{
    if (play == m_playWhenInactive)
        return;
    m_playWhenInactive = play;
    ApplyActivity();
}

CZureSoundEngine* GetZureSoundEngine()
{
    return g_engine;
}

CSoundSystem* GetSoundSystem()
{
    return g_engine ? g_engine->GetSoundSystem() : nullptr;
}

} // namespace zure

bool CreateZureSoundEngine()
{
    // The old engine goes first, so its volume file is written before a new engine can read it.
    DestroyZureSoundEngine();
    zure::GetChannelDebugInfoList().clear();
    zure::g_engine = new zure::CZureSoundEngine;
    return true;
}

void DestroyZureSoundEngine()
{
    delete zure::g_engine;
    zure::g_engine = nullptr;
}

bool InitSoundEngine()
{
    return zure::g_engine && zure::g_engine->Init();
}

void SetSoundApplicationActive(bool active)
{
    if (zure::g_engine)
        zure::g_engine->SetApplicationActive(active);
}
