/*
 * Builds a list of instance views over a graph engine, on a fake device by default or on OpenGL,
 * so that tests can build views and count what they hand to a frame. SetUp makes the engine, the
 * scene engine on top of it and then the view list, and TearDown undoes them in reverse. Effect
 * views come from a stub that takes its answer from the fixture and writes what happened to it
 * back there. A test normally calls BuildViews, which runs creation, update and surface building
 * once, and then asks Collected or View for the result.
 */
#pragma once

#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/DisplaySettings.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/InstanceViewList.h"
#include "platform/GpuDevice.h"
#include "tests/engine3d/scene/InstanceFixture.h"
#include "tests/engine3d/scene/SceneEngine.h"
#include "tests/graphics/EngineFixture.h"

#include <memory>

namespace instancetest {

// An effect view that shows nothing, set up as the test says.
class CStubEffectView final : public sealengine::IInstanceEffectView {
public:
    // Draws and shadow draws are told in the log when there is one.
    CStubEffectView(bool setsUp, scenetest::CallLog* log, bool* playedSounds, int* setups)
        : m_setsUp(setsUp), m_log(log), m_playedSounds(playedSounds), m_setups(setups)
    {
    }
    bool Setup(const std::shared_ptr<sealengine::CParticleEffect>&, int) override
    {
        // Counted before the answer is given, so refused setups count too. The counter is not
        // checked for null, unlike the log and the sound flag.
        ++*m_setups;
        return m_setsUp;
    }
    bool PrepareTextures(IGraphEngine&) override { return true; }
    bool BuildCamera(CInstance&, sealengine::SCameraOrientation&) override { return true; }
    bool Update(float, CInstance&) override { return true; }
    bool Build(CInstance&, std::int32_t, const sealengine::SViewFrame& frame, const sealengine::SDisplaySettings&,
               IGraphEngine&) override
    {
        // Stays true once a frame that plays sounds was seen, until the test clears it.
        if (m_playedSounds)
            *m_playedSounds = *m_playedSounds || frame.playsSounds;
        return true;
    }
    bool Draw(int pass, sealengine::SSceneRenderParam&, IGraphEngine&) override
    {
        if (m_log)
            m_log->push_back("pass " + std::to_string(pass));
        return true;
    }
    bool DrawShadow(sealengine::ShadowMap&, IGraphEngine*) override
    {
        if (m_log)
            m_log->push_back("shadow");
        return true;
    }
    bool IsShadowCaster() override { return true; }
    float GetSortDepth() override { return 0.0f; }
    sealengine::CSphereVolume* GetSphereVolume() override { return &m_bounds; }

private:
    // Copied when the view is made: changing the fixture's effectSetsUp later affects only views
    // made after that.
    bool m_setsUp;
    // Not owned, like the two pointers below; what they point to must outlive the view.
    scenetest::CallLog* m_log;
    bool* m_playedSounds;
    int* m_setups;
    sealengine::CSphereVolume m_bounds{{0.0f, 0.0f, 0.0f}, 1.0f};
};

// The instance fixture's table with a view list over a graph engine on the
// counting fake device.
class CInstanceViewFixture : public CInstanceFixture {
protected:
    // On OpenGL with gl true, the test skipped where no context can be made.
    explicit CInstanceViewFixture(bool gl = false) : m_gl(gl) {}

    void SetUp() override
    {
        CInstanceFixture::SetUp();
        if (!m_manager->GetTextureCache())
            m_manager->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(m_manager.get()));
        std::unique_ptr<platform::IGpuDevice> gpu;
        if (m_gl)
            gpu = platform::CreateGlDevice();
        else
            gpu = std::make_unique<testsupport::CFakeGpuDevice>(m_record);
        m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings,
                                                      false, std::move(gpu));
        // Both the skip and the failure return from SetUp here, leaving m_scene and m_views null,
        // which TearDown has to cope with.
        if (!m_engine->CreateIfNeeded()) {
            if (m_gl)
                GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
            FAIL() << "the fake device refused";
        }
        m_scene = new scenetest::CSceneEngine(*m_engine);
        // The fields are read each time a view is made, so a test can change effectSetsUp between
        // two builds.
        m_effectViews = [this](sealengine::CSurfaceTextureCache*, sealengine::CModelResourceManager*) {
            return std::make_unique<CStubEffectView>(effectSetsUp, effectsLog, &effectsPlayedSounds, &effectSetups);
        };
        m_views = std::make_unique<sealengine::CInstanceViewList>(
            sealengine::SInstanceViewContext{&m_worker, m_manager.get(), m_manager->GetTextureCache(), &m_surfaces,
                                             &m_effectViews},
            false);
    }
    void TearDown() override
    {
        // The views go first because their context points at the worker, the caches and the
        // factory. The scene engine was built on the engine, so it is released before it.
        m_views.reset();
        if (m_scene)
            m_scene->Release();
        if (m_engine)
            m_engine->Release();
        CInstanceFixture::TearDown();
    }
    bool BuildViews(const sealengine::SDisplaySettings& display = {})
    {
        // Stops at the first step that fails, so a false result does not tell which one it was.
        return m_views->CreateViews(*m_table, display.showNormals, *m_scene) &&
               m_views->UpdateViews(*m_table, sealengine::SViewFrame{}, display, *m_scene) &&
               m_surfaces.BuildAll(m_scene, false);
    }
    // The draw instances the views hand the frame.
    std::size_t Collected()
    {
        sealengine::DrawList list;
        m_views->Collect(list);
        list.Finish(false);
        // A batch counts as one however many instances it holds: two singles and one batch give 3.
        return list.GetSingles().size() + list.GetBatches().size();
    }
    // Not checked: the list must already hold a view at this index, so build first.
    sealengine::CInstanceView& View(int index) { return *m_views->GetView(static_cast<std::size_t>(index)); }

    bool m_gl;
    bool effectSetsUp = true;
    scenetest::CallLog* effectsLog = nullptr;
    bool effectsPlayedSounds = false;
    int effectSetups = 0;
    graphtest::CTestWindow m_window{64, 48};
    graphtest::CSettings m_settings;
    testsupport::CFakeGpuDevice::SRecord m_record;
    // Made with new and given up through Release in TearDown, like m_scene.
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    scenetest::CSceneEngine* m_scene = nullptr;
    sealengine::CSurfaceTextureCache m_surfaces;
    sealengine::EffectViewFactory m_effectViews;
    std::unique_ptr<sealengine::CInstanceViewList> m_views;
};

} // namespace instancetest
