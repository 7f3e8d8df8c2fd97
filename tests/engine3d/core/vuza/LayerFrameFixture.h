#pragma once

#include "tests/engine3d/core/vuza/EffectEditingFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"

#include <cstdint>
#include <string>

namespace layertest {

// Layer 0 of the effect-editing game drawn on the GL device (Mesa's
// llvmpipe where there is no GPU) in a view of the size, each frame kept as
// a PNG.
class LayerFrameTest : public EffectEditingTest {
protected:
    LayerFrameTest(int width, int height) : m_viewWidth(width), m_viewHeight(height) {}

    testsupport::CPartsFrameFixture::SOptions FrameOptions() override
    {
        auto options = EffectEditingTest::FrameOptions();
        options.gl = true;
        options.width = m_viewWidth;
        options.height = m_viewHeight;
        return options;
    }
    void SetUp() override
    {
        EffectEditingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_engine = m_frame->MainSystem().graphEngine;
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target && m_target->Create(m_viewWidth, m_viewHeight, 1, 1, 0, false));
    }
    void TearDown() override
    {
        if (m_target)
            m_target->Release();
        EffectEditingTest::TearDown();
    }

    // The view cleared to the colour (0xAARRGGBB) with the layer drawn over
    // it, read back and kept as engine3d_layer_<name>.png.
    void Draw(testsupport::CTestSurface& frame, const std::string& name, std::uint32_t clear = 0xFF000000)
    {
        // The second build makes the GPU halves of what the first made.
        ASSERT_TRUE(Scene(0).BuildView());
        ASSERT_TRUE(Scene(0).BuildView());
        m_engine->ResetDrawState();
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(clear, 1.0f));
        ASSERT_TRUE(Scene(0).Draw());
        ASSERT_TRUE(m_target->End());
        ASSERT_TRUE(m_engine->EndFrame());
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
        EXPECT_FALSE(testsupport::SaveSurfacePng(&frame, "engine3d_layer_" + name).empty());
    }

    int m_viewWidth;
    int m_viewHeight;
    IGraphEngine* m_engine = nullptr;
    IRenderTexture* m_target = nullptr;
};

} // namespace layertest
