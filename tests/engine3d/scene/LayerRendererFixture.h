#pragma once

#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/scene/LayerRenderer.h"
#include "tests/engine3d/scene/InstanceViewFixture.h"

#include <memory>
#include <string>

namespace instancetest {

using sealengine::CLayerScene;
using sealengine::SLayerSettings;

// A layer scene drawing through the logging engine, its effect instances
// shown by views that tell their passes in the same log.
class CLayerRendererFixture : public CInstanceViewFixture {
protected:
    explicit CLayerRendererFixture(bool gl = false) : CInstanceViewFixture(gl) {}

    void SetUp() override
    {
        CInstanceViewFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        effectsLog = &m_scene->log;
        m_layer = std::make_unique<CLayerScene>(nullptr, m_scene, m_manager.get(), &m_worker);
        m_layer->SetThreadLoading(false);
        m_layer->SetProjection(32, 24, 1.0f, 100.0f, 45.0f);
        m_layer->Settings().viewport = {0, 0, 32, 24};
    }
    void TearDown() override
    {
        m_layer.reset();
        m_worker.WaitAll();
        CInstanceViewFixture::TearDown();
    }
    // The renderer of the mode as the layer makes it.
    sealengine::CLayerRenderer& Shows(int mode)
    {
        EXPECT_TRUE(m_layer->SetDrawMode(mode));
        sealengine::CLayerRenderer* renderer = m_layer->GetRenderer();
        EXPECT_NE(renderer, nullptr);
        return *renderer;
    }
    // The renderer of the mode, its effects shown by the fixture's views.
    sealengine::CLayerRenderer& Draws(int mode)
    {
        sealengine::CLayerRenderer& renderer = Shows(mode);
        renderer.SetEffectViewFactory(m_effectViews);
        return renderer;
    }
    std::shared_ptr<CInstance> Add(std::int32_t type, const std::string& name)
    {
        const std::shared_ptr<CInstance> instance =
            m_layer->GetInstances().Get(m_layer->GetInstances().Create(&m_layer->GetDetection()));
        instance->SetType(type);
        EXPECT_TRUE(instance->SetName(name));
        return instance;
    }
    std::shared_ptr<CInstance> AddEffect() { return Add(CInstance::kParticleEffect, "fx\\fire"); }
    SLayerSettings& Settings() { return m_layer->Settings(); }
    // A frame; the draw's log starts afresh.
    bool Frame()
    {
        if (!m_layer->BuildView())
            return false;
        m_scene->log.clear();
        return m_layer->Draw();
    }
    // The log's passes with the calls that mark the frame's steps.
    scenetest::CallLog Steps() const
    {
        scenetest::CallLog steps;
        for (const std::string& call : m_scene->log) {
            for (const char* marker : {"pass ", "shadow", "SetupSSAOPass", "SetCullMode", "SetColorWrite",
                                       "SetupTransformedSpriteDraw", "SetupDOFPass", "ResetDrawState"}) {
                if (call.rfind(marker, 0) == 0)
                    steps.push_back(call.substr(0, call.find('(')) + (call.rfind("SetCullMode", 0) == 0 ||
                                                                              call.rfind("SetColorWrite", 0) == 0
                                                                          ? call.substr(call.find('('))
                                                                          : ""));
            }
            if (call.find(".DrawLines") != std::string::npos || call.find(".Restore") != std::string::npos)
                steps.push_back(call.substr(call.find('.')));
        }
        return steps;
    }
    std::unique_ptr<CLayerScene> m_layer;
};

} // namespace instancetest
