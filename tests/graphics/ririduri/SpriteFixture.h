#pragma once

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "platform/GpuDevice.h"
#include "tests/graphics/EngineFixture.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TestSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spritetest {

// A sprite covering the pixels (left, top)-(right, bottom) of a view of
// width x height, showing the whole surface. One reference for the caller.
inline ririduri::CSprite* MakeSprite(ISurface* surface, float left, float top, float right, float bottom, int width,
                                     int height)
{
    auto* sprite = new ririduri::CSprite();
    sprite->viewSize = {width, height};
    const float hw = float(width) / 2;
    const float hh = float(height) / 2;
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    const float sw = surface ? float(surface->GetWidth()) : 0;
    const float sh = surface ? float(surface->GetHeight()) : 0;
    for (int i = 0; i < 4; ++i) {
        sprite->corners[i] = {xs[i] / hw, -ys[i] / hh, 0.0f, 1.0f};
        sprite->texCoords[i] = {i % 2 ? sw : 0, i / 2 ? sh : 0};
    }
    sprite->ProjectCorners();
    sprite->SetSurface(surface);
    return sprite;
}

// The sprite engine of the components, started on a main system of the
// test's own whose window hands out the engine given by the subclass. The
// user's notices go to the log, where Notices() reads them.
class SpriteEngineFixture {
protected:
    void StartEngine(IGraphEngine* engine, int width, int height)
    {
        usernotice::SetNoBoxes(true);
        m_mainSystem.hasOutputLog = true;
        m_mainSystem.graphEngine = engine;
        m_mainSystem.dxOption = &m_dxSettings;
        m_mainSystem.viewWidth = width;
        m_mainSystem.viewHeight = height;
        CreateSpriteEngine();
        m_sprites = ririduri::GetSpriteEngine();
        m_sprites->GetFrameSkipper().SetSleepFunction([this](std::uint32_t ms) { m_sleeps.push_back(ms); });
        StartSpriteEngine();
    }
    void StopEngine()
    {
        DestroySpriteEngine();
        usernotice::SetNoBoxes(false);
    }

    std::vector<std::string> Notices() const { return m_mainSystem.outputLog.Notices(); }

    // Appends a sprite (the list's reference) and keeps the test's.
    ririduri::CSprite* Add(ririduri::CSprite* sprite)
    {
        ririduri::GetCurrentDrawList()->Append(sprite);
        m_owned.push_back(sprite);
        return sprite;
    }
    void ReleaseOwned()
    {
        for (ririduri::CSprite* sprite : m_owned)
            sprite->Release();
        m_owned.clear();
    }

    testsupport::CFakeMainSystem m_mainSystem;
    graphtest::CSettings m_dxSettings;
    ririduri::CSpriteEngine* m_sprites = nullptr;
    std::vector<std::uint32_t> m_sleeps;
    std::vector<ririduri::CSprite*> m_owned;
};

// The sprite engine on the GL device over a hidden window of the view's
// size: the pixel tests' frame, drawn as the graph engine's frame does.
class GlSpriteEngineFixture : public SpriteEngineFixture {
protected:
    GlSpriteEngineFixture(int width, int height) : m_window(width, height), m_width(width), m_height(height) {}

    // False where no OpenGL 4.5 context can be made on this machine.
    bool StartGl()
    {
        if (!m_window.Get())
            return false;
        m_engine = new graphengined3d11::CGraphEngine({m_width, m_height}, {m_width, m_height}, m_window.Get(),
                                                      nullptr, &m_settings, false, platform::CreateGlDevice());
        if (!m_engine->CreateIfNeeded())
            return false;
        StartEngine(m_engine, m_width, m_height);
        return true;
    }
    void StopGl()
    {
        if (!m_engine)
            return;
        StopEngine();
        m_engine->Release();
        m_engine = nullptr;
    }

    // Draws the view into a target first cleared to an opaque colour, and
    // reads it back.
    void DrawInto(testsupport::CTestSurface& frame)
    {
        IRenderTexture* target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(target->Create(m_width, m_height, 1, 1, 0, true));
        ASSERT_TRUE(m_engine->BeginFrame());
        ASSERT_TRUE(m_engine->SetBackBufferTarget());
        ASSERT_TRUE(target->Begin());
        ASSERT_TRUE(m_engine->Clear(0xFF306090));
        EXPECT_TRUE(m_engine->DrawPlugins());
        ASSERT_TRUE(target->End());
        ASSERT_TRUE(target->CopyToSurface(&frame));
        target->Release();
    }

    graphtest::CTestWindow m_window;
    graphtest::CSettings m_settings;
    graphengined3d11::CGraphEngine* m_engine = nullptr;

private:
    int m_width;
    int m_height;
};

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The engine started on the counting device, with a view of kWidth x
// kHeight.
class FakeDeviceSpriteTest : public graphtest::FakeEngineTest, public SpriteEngineFixture {
protected:
    void SetUp() override
    {
        graphtest::FakeEngineTest::SetUp();
        StartEngine(m_engine, kWidth, kHeight);
        ASSERT_NE(ririduri::GetCurrentDrawList(), nullptr);
    }
    void TearDown() override
    {
        ReleaseOwned();
        StopEngine();
        graphtest::FakeEngineTest::TearDown();
    }

    // The graph engine's frame as the main view drives it.
    bool DrawFrame()
    {
        m_record.draws.clear();
        return m_engine->BeginFrame() && m_engine->SetBackBufferTarget() && m_engine->DrawPlugins() &&
               m_engine->EndFrame();
    }

    testsupport::CTestSurface* Surface(int width, int height)
    {
        m_surfaces.emplace_back(new testsupport::CTestSurface(width, height));
        return m_surfaces.back().get();
    }

    ~FakeDeviceSpriteTest() override
    {
        for (auto& surface : m_surfaces)
            surface.release()->Release();
    }

    std::vector<std::unique_ptr<testsupport::CTestSurface>> m_surfaces;
};

} // namespace spritetest
