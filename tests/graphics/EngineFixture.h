#pragma once

#include "graphics/graphengined3d11/GraphEngine.h"
#include "platform/Window.h"
#include "tests/support/FakeGpuDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace graphtest {

// The view's settings as a test sets them.
class CSettings final : public IDXOption {
public:
    int GetOption(int key) override { return options[key]; }
    std::map<int, int> options;
};

// A hidden window of the platform layer, GL-capable where GL loads.
class CTestWindow {
public:
    CTestWindow(int width, int height)
    {
        platform::RegisterWindowClass("MerelGraphTest", platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = "MerelGraphTest";
        create.title = "graph test";
        create.width = width;
        create.height = height;
        create.openGl = true;
        m_window = platform::CreateHostWindow(create);
    }
    ~CTestWindow()
    {
        if (m_window)
            platform::DestroyHostWindow(m_window);
    }
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;

    platform::WindowHandle Get() const { return m_window; }

private:
    platform::WindowHandle m_window = nullptr;
};

// An engine whose device is the counting fake.
class FakeEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Get(), nullptr);
        m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings, false,
                                                      std::make_unique<testsupport::CFakeGpuDevice>(m_record));
        ASSERT_TRUE(m_engine->CreateIfNeeded());
    }
    void TearDown() override
    {
        if (m_engine)
            m_engine->Release();
    }

    int Calls(const std::string& name) const { return m_record.Count(name); }

    CTestWindow m_window{64, 48};
    CSettings m_settings;
    testsupport::CFakeGpuDevice::SRecord m_record;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
};

// Draws a strip of flat vertices (pixels with w, white, texture
// coordinates) over (0, 0)-(width, height) with the whole texture, through
// whatever pipeline is set up.
inline void DrawFlatQuad(IGraphEngine& engine, float width, float height, float z = 0.0f)
{
    struct SVertex {
        float x, y, z, w;
        std::uint32_t colour;
        float u, v;
    };
    const SVertex quad[4] = {{0, 0, z, 1, 0xFFFFFFFF, 0, 0},
                             {width, 0, z, 1, 0xFFFFFFFF, 1, 0},
                             {0, height, z, 1, 0xFFFFFFFF, 0, 1},
                             {width, height, z, 1, 0xFFFFFFFF, 1, 1}};
    const int codes[] = {0, 4, 6};
    IVertexBuffer* vertices = engine.CreateVertexBuffer();
    ASSERT_TRUE(vertices->CreateWithData(4, codes, 3, quad));
    EXPECT_TRUE(vertices->Bind());
    EXPECT_TRUE(vertices->DrawStrip());
    vertices->Release();
}

} // namespace graphtest
