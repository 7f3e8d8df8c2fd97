#pragma once

#include "engine3d/core/ErrorReport.h"
#include "platform/GpuDevice.h"
#include "platform/Headless.h"
#include "tests/engine3d/scene/SceneEngine.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

// The scene's drawing over a real graph engine seen through the logging
// double: on the counting fake device, or (gl true) on OpenGL, where the
// test is skipped when no context can be made. Messages are shown at once
// and read back from the headless message boxes.
class SceneEngineFixture : public ::testing::Test {
protected:
    explicit SceneEngineFixture(bool gl = false, int width = 64, int height = 48)
        : m_gl(gl), m_window(width, height), m_width(width), m_height(height)
    {
    }

    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        sealengine::ShowPendingErrors();
        platform::CHeadlessUi::Instance().Reset();
        sealengine::SetMainThreadToCurrent();
        sealengine::SetImmediateErrorDisplay(true);
        std::unique_ptr<platform::IGpuDevice> gpu;
        if (m_gl)
            gpu = platform::CreateGlDevice();
        else
            gpu = std::make_unique<testsupport::CFakeGpuDevice>(m_record);
        m_engine = new graphengined3d11::CGraphEngine({m_width, m_height}, {m_width, m_height}, m_window.Get(), nullptr,
                                                      &m_settings, false, std::move(gpu));
        if (!m_engine->CreateIfNeeded()) {
            if (m_gl)
                GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
            FAIL() << "the fake device refused";
        }
        m_scene = new CSceneEngine(*m_engine);
    }
    void TearDown() override
    {
        if (m_scene)
            m_scene->Release();
        if (m_engine)
            m_engine->Release();
    }

    // A texture of the engine from a surface of one colour, logged under
    // name.
    ITexture* Texture(const std::string& name, bool alpha, std::uint32_t rgba = 0xFFFFFFFF, int width = 4,
                      int height = 4)
    {
        auto* surface = new testsupport::CTestSurface(width, height, true, alpha);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    surface->Pixel(x, y)[c] = std::uint8_t(rgba >> (24 - 8 * c));
        ITexture* texture = m_scene->Logged(m_engine->CreateTexture(), name);
        EXPECT_TRUE(texture->Create(surface, false));
        surface->Release();
        return texture;
    }

    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    bool m_gl;
    graphtest::CTestWindow m_window;
    int m_width;
    int m_height;
    graphtest::CSettings m_settings;
    testsupport::CFakeGpuDevice::SRecord m_record;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    CSceneEngine* m_scene = nullptr;
};

} // namespace scenetest
