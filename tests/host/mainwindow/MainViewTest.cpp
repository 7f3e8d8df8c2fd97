/*
 * Tests how the main view fits a picture of one size into a window of another, when it builds its
 * render texture and engine, and how it maps points between the two. Most tests run the real
 * engine on a fake GPU device that records what is created and called, so they check sizes, counts
 * and the corners of the quad. The view makes its engine through a callback on the first request
 * and keeps it until told to release it. The last test draws on a real GL device and reads the
 * pixels back.
 */
#include "graphics/graphengined3d11/GraphEngine.h"
#include "host/mainwindow/MainView.h"
#include "platform/Window.h"
#include "tests/support/FakeGpuDevice.h"
#include "tests/support/PngWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CFakeGpuDevice;

// A participant that always has something to draw.
class CDrawingPlugin final : public IGraphPlugin {
public:
    bool Prepare() override { return true; }
    // The comma counts the draw and then returns true.
    bool Draw() override { return ++draws, true; }
    void ReleaseResources() override {}
    bool WantsToDraw() override { return true; }
    int draws = 0;
};

// The main view over an engine on the counting device, in a hidden window.
class MainViewTest : public ::testing::Test {
protected:
    // The view gets two callbacks. The first makes the engine and is counted, so a test can tell a
    // rebuilt device from a new engine.
    void SetUp() override
    {
        platform::RegisterWindowClass("MerelViewTest", platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = "MerelViewTest";
        create.width = 64;
        create.height = 48;
        m_window = platform::CreateHostWindow(create);
        ASSERT_NE(m_window, nullptr);
        m_view = std::make_unique<mainwindow::CMainView>(
            [this](const mainwindow::CGraphEngineFactory::SParams& p) -> IGraphEngine* {
                ++m_enginesMade;
                return new graphengined3d11::CGraphEngine(p.viewSize, p.outputSize, p.window, p.instance, p.options,
                                                          p.debugMode, std::make_unique<CFakeGpuDevice>(m_record));
            },
            [](ISurface*) { return false; });
    }
    void TearDown() override
    {
        // The view and its engine go before the window they draw into, and while the participant
        // and the record they refer to still exist.
        m_view.reset();
        platform::DestroyHostWindow(m_window);
    }

    // The view's sizes set and the participant added to its engine.
    IGraphEngine* Start(common::CSize view, common::CSize output)
    {
        m_view->SetViewSize(view.cx, view.cy);
        m_view->SetOutputSize(output.cx, output.cy);
        IGraphEngine* engine = m_view->GetGraphEngine(m_window, nullptr, false);
        engine->AddPlugin(&m_plugin);
        // GetGraphEngine hands out a reference of its own. It is given back at once, and the
        // returned pointer stays good only because the view keeps the engine until
        // ReleaseGraphEngine.
        engine->Release();
        return engine;
    }
    bool Draw() { return m_view->Draw(m_window, nullptr, 0, false); }
    int Calls(const char* name) const { return m_record.Count(name); }
    int RenderTargetsOf(int width, int height) const
    {
        int count = 0;
        // Each condition adds 1 when all three parts hold, so textures of the right size that are
        // no render targets are not counted.
        for (const auto& [id, texture] : m_record.textures)
            count += texture.desc.renderTarget && texture.desc.width == width && texture.desc.height == height;
        return count;
    }
    // The quad's four vertices: x, y, z, rhw, colour, u, v each.
    std::vector<float> QuadPositions() const
    {
        for (const auto& [id, bytes] : m_record.buffers) {
            // The quad is recognised by its size: a vertex is 16 bytes of position, 4 of colour
            // and 8 of texture coordinates, 28 in all, and four make 112. Only x and y are taken
            // from each, and an empty result means no such buffer was made.
            if (bytes.size() != 4 * 28)
                continue;
            std::vector<float> positions;
            for (int i = 0; i < 4; ++i) {
                float xy[2];
                std::memcpy(xy, bytes.data() + i * 28, sizeof(xy));
                positions.insert(positions.end(), xy, xy + 2);
            }
            return positions;
        }
        return {};
    }

    platform::WindowHandle m_window = nullptr;
    CFakeGpuDevice::SRecord m_record;
    CDrawingPlugin m_plugin;
    int m_enginesMade = 0;
    std::unique_ptr<mainwindow::CMainView> m_view;
};

// The width limits the scale to 1280 / 1920 = 2/3, so 1080 rows shrink to 720. The remaining 304
// rows are shared as bars of 152, and the picture ends at row 872.
TEST_F(MainViewTest, LargerViewIsLetterboxedThroughAPowerOfTwoRenderTexture)
{
    Start({1920, 1080}, {1280, 1024});
    ASSERT_TRUE(Draw());
    EXPECT_TRUE(m_view->HasRenderTexture());
    EXPECT_EQ(m_view->GetTextureSize(), common::CSize(2048, 2048));
    EXPECT_GT(RenderTargetsOf(2048, 2048), 0);
    EXPECT_EQ(m_view->GetShownSize(), common::CSize(1280, 720));
    EXPECT_EQ(m_view->GetLetterboxOrigin(), common::CPoint(0, 152));
    EXPECT_EQ(QuadPositions(), (std::vector<float>{0, 152, 1280, 152, 0, 872, 1280, 872}));
    EXPECT_EQ(m_plugin.draws, 1);
    EXPECT_EQ(Calls("Present"), 1);

    common::CPoint view;
    // Back through the scale: 640 * 1.5 = 960, and (512 - 152) * 1.5 = 540.
    EXPECT_TRUE(m_view->ClientToView({640, 512}, view));
    EXPECT_EQ(view, common::CPoint(960, 540));
    // A click on the black bar above the picture.
    EXPECT_FALSE(m_view->ClientToView({640, 100}, view));
    // A point outside the picture returns false but is still converted. Row 100 lies 52 above the
    // picture, so its view row is negative.
    EXPECT_LT(view.y, 0);
    common::CPoint client;
    // The last pixel is rounded down: 1919 * 2/3 gives 1279, and 1079 * 2/3 gives 719, plus the
    // bar of 152 makes 871.
    EXPECT_TRUE(m_view->ViewToClient({1919, 1079}, client));
    EXPECT_EQ(client, common::CPoint(1279, 871));
}

// The render texture rounds the view up to powers of two while that stays
// within one picture's budget; beyond it, the texture is the view's size.
TEST_F(MainViewTest, TheRenderTextureKeepsToOnePicturesBudget)
{
    // 8192 x 8192 is 67108864 pixels and still allowed, and 16384 x 4096 is exactly as many.
    // Rounding 10000 x 6000 up would give 16384 x 8192, twice that, so the view's own size is
    // used.
    const struct {
        common::CSize view, texture;
    } cases[] = {{{1920, 1080}, {2048, 2048}},
                 {{8192, 8192}, {8192, 8192}},
                 {{8193, 4096}, {16384, 4096}},
                 {{10000, 6000}, {10000, 6000}},
                 {{8192, 4097}, {8192, 8192}}};
    Start(cases[0].view, {1280, 1024});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.view.cx) + " x " + std::to_string(c.view.cy));
        // The same view and engine serve all the cases, so each step also checks that a changed
        // size replaces the texture at the next frame.
        m_view->SetViewSize(c.view.cx, c.view.cy);
        ASSERT_TRUE(Draw());
        ASSERT_TRUE(m_view->HasRenderTexture());
        EXPECT_EQ(m_view->GetTextureSize(), c.texture);
        EXPECT_GE(RenderTargetsOf(c.texture.cx, c.texture.cy), 1);
    }
    // The size that 10000 x 6000 would have been rounded up to must not have been made.
    EXPECT_EQ(RenderTargetsOf(16384, 8192), 0);
}

TEST_F(MainViewTest, ViewOfTheClientSizeDrawsStraightIntoTheBackBuffer)
{
    Start({960, 540}, {960, 540});
    ASSERT_TRUE(Draw());
    EXPECT_FALSE(m_view->HasRenderTexture());
    EXPECT_FALSE(m_view->IsScaled());
    // 960 x 540 would round up to 1024 x 1024, so a target of that size would betray a render
    // texture that is not needed.
    EXPECT_EQ(RenderTargetsOf(1024, 1024), 0);
    EXPECT_EQ(m_plugin.draws, 1);
    EXPECT_EQ(Calls("Present"), 1);
    common::CPoint view;
    EXPECT_TRUE(m_view->ClientToView({959, 539}, view));
    EXPECT_EQ(view, common::CPoint(959, 539));
}

TEST_F(MainViewTest, UnchangedFramesAndUnchangedOptionsRebuildNothing)
{
    Start({320, 180}, {640, 480});
    ASSERT_TRUE(Draw());
    // Everything made on the device is listed here, so an unchanged length after another frame
    // means nothing was built again.
    const std::size_t made = m_record.creations.size();
    const int releases = Calls("ReleaseDevice");
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_record.creations.size(), made);

    IDXOption* options = m_view->GetOptions();
    // Both options already hold 0. Setting the same value succeeds but must not touch the device.
    EXPECT_TRUE(options->Set(1, 0));
    EXPECT_TRUE(options->Set(0, 0));
    ASSERT_TRUE(Draw());
    EXPECT_EQ(m_record.creations.size(), made);
    EXPECT_EQ(Calls("ReleaseDevice"), releases);
    EXPECT_EQ(m_plugin.draws, 3);

    // A new value makes the device again, and the view builds anew.
    EXPECT_TRUE(options->Set(1, 1));
    int value = 0;
    EXPECT_TRUE(options->Get(1, value));
    EXPECT_EQ(value, 1);
    // Option 2 does not exist, so both setting and reading it fail.
    EXPECT_FALSE(options->Set(2, 1));
    EXPECT_FALSE(options->Get(2, value));
    ASSERT_TRUE(Draw());
    EXPECT_GT(m_record.creations.size(), made);
    // The changed option led to a new device inside the same engine; the factory was not called a
    // second time.
    EXPECT_EQ(m_enginesMade, 1);
}

TEST_F(MainViewTest, NothingIsBuiltOrDrawnBeforeItIsNeeded)
{
    // No engine yet and a same-size window: nothing to do, and points map
    // one to one around the centred view.
    m_view->SetViewSize(100, 50);
    m_view->SetOutputSize(100, 50);
    // Without an engine a frame still counts as a success, and drawing does not make one.
    EXPECT_TRUE(Draw());
    EXPECT_EQ(m_enginesMade, 0);

    m_view->SetOutputSize(200, 150);
    common::CPoint view;
    // Unscaled, a 100 x 50 view centred in 200 x 150 starts at (50, 50), so that point is the
    // view's origin and x = 49 is outside. Scaled to fit, it would start at (0, 25) instead.
    EXPECT_TRUE(m_view->ClientToView({50, 50}, view));
    EXPECT_EQ(view, common::CPoint(0, 0));
    EXPECT_FALSE(m_view->ClientToView({49, 50}, view));

    // While the window rebuilds, frames are skipped.
    Start({100, 50}, {200, 150});
    m_view->SetRebuilding(true);
    // A skipped frame also returns true, so only the draw count shows that nothing was drawn.
    EXPECT_TRUE(Draw());
    EXPECT_EQ(m_plugin.draws, 0);
    m_view->SetRebuilding(false);
    EXPECT_TRUE(Draw());
    EXPECT_EQ(m_plugin.draws, 1);
}

TEST_F(MainViewTest, ReleasedEngineGoesAndTheNextRequestMakesANewOne)
{
    IGraphEngine* engine = Start({64, 48}, {64, 48});
    ASSERT_TRUE(Draw());
    IGraphEngine* again = m_view->GetGraphEngine(m_window, nullptr, false);
    // The second request returns the same engine with one more reference, which has to be given
    // back.
    EXPECT_EQ(again, engine);
    again->Release();
    // The participant is taken out first, since the engine is about to go while m_plugin lives on.
    engine->RemovePlugin(&m_plugin);
    m_view->ReleaseGraphEngine();
    EXPECT_EQ(m_view->GetExistingEngine(), nullptr);
    IGraphEngine* fresh = m_view->GetGraphEngine(m_window, nullptr, false);
    ASSERT_NE(fresh, nullptr);
    fresh->Release();
    EXPECT_EQ(m_enginesMade, 2);
}

// The engine's participant that fills whatever it draws into with one colour.
class CFillingPlugin final : public IGraphPlugin {
public:
    explicit CFillingPlugin(IGraphEngine& engine) : m_engine(engine) {}
    bool Prepare() override { return true; }
    // The colour is written as alpha, red, green, blue, so the pixels read back below start with
    // 0x20, 0xC0, 0x40.
    bool Draw() override { return m_engine.Clear(0xFF20C040u); }
    void ReleaseResources() override {}
    bool WantsToDraw() override { return true; }

private:
    IGraphEngine& m_engine;
};

// On the GL device (Mesa's llvmpipe where there is no GPU): a 64 x 32 view
// in a 96 x 96 client shows at 96 x 48 between black bars of 24 rows.
TEST(MainViewPixels, LetterboxedFrameShowsThePictureBetweenBlackBars)
{
    platform::RegisterWindowClass("MerelViewPixels", platform::DefaultWindowProc);
    platform::SWindowCreate create;
    create.className = "MerelViewPixels";
    create.width = 96;
    create.height = 96;
    create.openGl = true;
    const platform::WindowHandle window = platform::CreateHostWindow(create);
    ASSERT_NE(window, nullptr);
    {
        // The inner block makes sure that the view is gone before the window is destroyed at the
        // end.
        mainwindow::CMainView view(
            [](const mainwindow::CGraphEngineFactory::SParams& p) -> IGraphEngine* {
                return new graphengined3d11::CGraphEngine(p.viewSize, p.outputSize, p.window, p.instance, p.options,
                                                          p.debugMode, platform::CreateGlDevice());
            },
            [](ISurface*) { return false; });
        view.SetViewSize(64, 32);
        view.SetOutputSize(96, 96);
        auto* engine = static_cast<graphengined3d11::CGraphEngine*>(view.GetGraphEngine(window, nullptr, false));
        ASSERT_NE(engine, nullptr);
        // The device is created here rather than by the first Draw, so that a machine without a
        // suitable context skips the test instead of failing it.
        if (!engine->CreateIfNeeded()) {
            engine->Release();
            platform::DestroyHostWindow(window);
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        }
        CFillingPlugin plugin(*engine);
        engine->AddPlugin(&plugin);
        ASSERT_TRUE(view.Draw(window, nullptr, 0, false));
        EXPECT_TRUE(view.HasRenderTexture());

        platform::IGpuDevice& gpu = engine->Device().Gpu();
        std::vector<std::uint8_t> frame(96 * 96 * 4);
        ASSERT_TRUE(gpu.ReadTexture(gpu.GetBackBuffer(), frame.data(), 96 * 4));
        testsupport::WritePng(testsupport::FrameFolder() + "/main-view-letterbox.png", frame.data(), 96, 96, 96 * 4);
        // Captures the frame by reference, so after the second ReadTexture the same function reads
        // the filtered picture.
        const auto at = [&frame](int x, int y) {
            const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * 96 + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // The scale is 96 / 64 = 1.5, so 32 rows become 48, from 24 to 71. Rows 23 and 72 are the
        // last and first black ones next to the picture, which catches a shift by a single row.
        for (int y : {0, 23, 72, 95})
            for (int x : {0, 48, 95})
                EXPECT_EQ(at(x, y), (std::vector<int>{0, 0, 0})) << x << ", " << y;
        for (int y : {24, 48, 71})
            for (int x : {0, 48, 95})
                EXPECT_EQ(at(x, y), (std::vector<int>{0x20, 0xC0, 0x40})) << x << ", " << y;

        // Present mode 1 smooths the scaled picture through the screen filter
        // where the engine has one; a flat picture stays flat inside.
        ASSERT_TRUE(view.Draw(window, nullptr, 1, false));
        ASSERT_TRUE(gpu.ReadTexture(gpu.GetBackBuffer(), frame.data(), 96 * 4));
        testsupport::WritePng(testsupport::FrameFolder() + "/main-view-filtered.png", frame.data(), 96, 96, 96 * 4);
        // Both points lie well away from the picture's edges, where smoothing may mix the picture
        // with the black.
        EXPECT_EQ(at(48, 10), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(at(48, 48), (std::vector<int>{0x20, 0xC0, 0x40}));
        // The participant is removed before it goes out of scope, then the reference taken by this
        // test is released, and last the view lets go of its own.
        engine->RemovePlugin(&plugin);
        engine->Release();
        view.ReleaseGraphEngine();
    }
    platform::DestroyHostWindow(window);
}

} // namespace
