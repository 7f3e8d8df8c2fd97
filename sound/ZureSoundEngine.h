#pragma once

#include "foundation/common/Interface.h"
#include "sound/GroupTree.h"
#include "sound/SoundVolumeManager.h"

#include <memory>

namespace zure {

class CDirectSound;
class CSoundSystem;
class CVolumeChanger;

// What can be shut down at the end of a run.
class IFinalizable {
public:
    virtual void Finalize() = 0;
    virtual ~IFinalizable() = default;
};

// The sound engine: the sound system, the group settings and the output
// device, one per process. Main thread.
class CZureSoundEngine : public IFinalizable {
public:
    CZureSoundEngine();
    ~CZureSoundEngine() override;
    CZureSoundEngine(const CZureSoundEngine&) = delete;
    CZureSoundEngine& operator=(const CZureSoundEngine&) = delete;

    // Once per engine: the group settings, the device, the sound system and
    // the finaliser. False on any failure (a second try fails too).
    bool Init();
    // Shuts down and blocks every later Init.
    void Finalize() override;
    // Stops everything and writes "Volume.sav"; the result of the write.
    bool Shutdown();

    void SetApplicationActive(bool active);
    void SetPlayWhenInactive(bool play);

    // Null until Init succeeded and after shutdown.
    CSoundSystem* GetSoundSystem() const { return m_system.get(); }
    CVolumeChanger* GetVolumeChanger() const { return m_changer.get(); }
    IVolumeValancer& GetVolumes() { return m_volumes; }
    CGroupTree& GetGroupTree() { return m_groupTree; }
    bool IsInitialised() const { return m_initialised; }
    bool IsApplicationActive() const { return m_applicationActive; }

private:
    // The run-object of the main system: its one release finalises the
    // engine.
    class CFinalizer : public IInterface {
    public:
        explicit CFinalizer(IFinalizable* owner) : m_owner(owner) {}
        int AddRef() override { return 1; }
        int Release() override;
        void Forget() { m_owner = nullptr; }

    private:
        IFinalizable* m_owner;
    };

    bool InitVolumes();
    bool CreateSoundSystem();
    void ApplyActivity();

    bool m_initialised = false;
    bool m_finalised = false;
    bool m_initialising = false;
    bool m_playWhenInactive = true;
    bool m_applicationActive = true;
    bool m_volumesRead = false;
    CSoundVolumeManager m_volumes;
    CGroupTree m_groupTree;
    CDirectSound* m_factory = nullptr;
    std::unique_ptr<CVolumeChanger> m_changer;
    std::unique_ptr<CSoundSystem> m_system;
    CFinalizer m_finalizer{this};
};

// The program-wide engine; null before CreateZureSoundEngine.
CZureSoundEngine* GetZureSoundEngine();
// The engine's sound system; null when the engine is missing or not started.
CSoundSystem* GetSoundSystem();

} // namespace zure

// Component creation: replaces the engine with a new, unstarted one; true.
bool CreateZureSoundEngine();
// Component destruction: the engine stops and writes its volume file.
void DestroyZureSoundEngine();
// Second set-up phase, after the main EX data is read.
bool InitSoundEngine();
// From the main window: activation (true) and the timer's check (false).
void SetSoundApplicationActive(bool active);
