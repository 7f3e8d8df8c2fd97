#pragma once

#include "foundation/common/IDManager.h"
#include "foundation/common/Interface.h"
#include "parts/core/ComponentList3DLayers.h"
#include "parts/core/DrawD3DPluginManager.h"
#include "parts/core/GUIEngineService.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/core/PartsMotion.h"
#include "parts/core/PartsSound.h"
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace partsengine {

// The root of the parts engine, one per run: the main scene with the game's
// parts, the system scene updated before it, the engine-wide services of
// the parts and the frame update that fills the sprite engine's list.
class CGUIEngine {
public:
    CGUIEngine();
    virtual ~CGUIEngine();
    CGUIEngine(const CGUIEngine&) = delete;
    CGUIEngine& operator=(const CGUIEngine&) = delete;

    // Second set-up phase; reports a failing step and answers false.
    bool Init();
    // The end of a run, once, through the finaliser.
    void Reset();

    // The frame: the building list cleared, the system scene, then the main
    // scene updated.
    void UpdateParts(int t0, int t1, bool messageWindowShown, float effect1, float effect2);
    int IndexOfController(int rootNumber) const;
    // -1 without a stacked controller; negative: the current one; past the
    // end: the last.
    int GetControllerNumber(int index) const;
    int GetCurrentControllerState();
    bool RemoveController(int rootNumber, std::vector<int>& userValues);
    void ApplyPartsMotion(int number, const std::string& name, int time, float fps);
    int GetPartsMotionEndFrame(const std::string& name) const;
    CGUIComponent* GetMainScenePart(int number);
    void SetPartUserValue(int number, int value);
    CGUIComponent* FindSystemScenePart(int number) const;
    // The old system scene is released and a new, empty one takes its place.
    void ResetSystemScene();
    void ReleasePartsId(int id);
    // Outputs start at 0; the extent of the drawn corners of the state's
    // sprites when the part exists.
    void GetPartBoundingRect(int number, int& minY, int& maxY, int& minX, int& maxX, int state) const;
    // The first queued message's value; 0, 0.0 or false without one.
    int GetMessageVariableType(int index) const;
    int GetMessageVariableInt(int index) const;
    float GetMessageVariableFloat(int index) const;
    bool GetMessageVariableBool(int index) const;

    CGUIScene& GetMainScene() { return m_mainScene; }
    CGUIScene& GetSystemScene() { return *m_systemScene; }
    const CLLPartsFactory& GetFactory() const { return m_factory; }
    CPartsMotionMap& GetMotions() { return m_motions; }
    common::CIDManager& GetScriptNumbers() { return m_scriptNumbers; }
    bool IsDebugMode() const { return m_debugMode; }
    bool IsInitialised() const { return m_initialised; }
    // Background work is pending: a CG load, a construction job or a
    // service's work.
    bool IsPartsEngineBusy();
    // Null when no library registered the kind before the engine was made.
    IGUIEngineService* GetService(EGUIEngineService kind) const { return m_services[static_cast<int>(kind)].get(); }
    CConstructionSurfaceMaker& GetConstructionSurfaceMaker() { return m_constructionMaker; }
    // What the 3-D engine holds of the parts: counted, never deleted by its
    // releases; it serves the main scene while the engine lives.
    CDrawD3DPluginManager& GetDrawD3DPluginManager() { return m_pluginManager; }

private:
    // The run object of the main system: its one release resets the engine.
    class CFinalizer : public IInterface {
    public:
        explicit CFinalizer(CGUIEngine* engine) : m_engine(engine) {}
        int AddRef() override { return 1; }
        int Release() override;
        void Forget() { m_engine = nullptr; }

    private:
        CGUIEngine* m_engine;
    };

    using Services = std::array<std::unique_ptr<IGUIEngineService>, kGUIEngineServiceKinds>;
    static Services MakeServices(CLLPartsFactory& factory);
    // A scene with the activities of the engine's activity service.
    std::unique_ptr<CGUIScene> MakeScene();

    // The value of the first queued message of the main scene; null for
    // none.
    const CGUIMessageVariable* FrontValue(int index) const;

    CFinalizer m_finalizer{this};
    // Before the factory and the scenes: every parts sound stops after them.
    CSoundManager m_sounds;
    // Before the scenes: their construction sprites build through it.
    CConstructionSurfaceMaker m_constructionMaker;
    CLLPartsFactory m_factory{&m_sounds, nullptr, &m_constructionMaker};
    // Before the scenes, which keep what the services made, and gone after
    // them.
    Services m_services;
    CGUIScene m_mainScene;
    std::unique_ptr<CGUIScene> m_systemScene;
    CPartsMotionMap m_motions;
    common::CIDManager m_scriptNumbers;
    CMainScene3DLayers m_mainLayers{*this};
    CDrawD3DPluginManager m_pluginManager;
    bool m_debugMode = false;
    bool m_initialised = false;
};

namespace detail {
// Set and cleared only by the components' creation and release.
extern CGUIEngine* g_engine;
} // namespace detail

// The program-wide engine; null outside the components' life. Inline: the
// script library asks for it at every call.
inline CGUIEngine* GetGUIEngine()
{
    return detail::g_engine;
}

} // namespace partsengine

// Component creation: a new engine and default camera for the main
// window's view, in place of earlier ones; always true.
bool CreatePartsEngine();
// Component destruction: the engine, then the default camera.
void DestroyPartsEngine();
// Second set-up phase: CGUIEngine::Init, reported with the start-up
// message when it fails.
bool InitPartsEngine();
