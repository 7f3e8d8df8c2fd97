#pragma once

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/ririduri/SpriteEngine.h"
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
