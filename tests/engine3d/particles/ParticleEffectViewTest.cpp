// The effect view: nothing drawn or failed before its pictures are on the
// card, the passes it draws in, and its sound started in step with the
// frame.

#include "engine3d/core/GameTexture.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleBillboard.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Camera.h"
#include "tests/engine3d/particles/EffectViewFixture.h"

#include <limits>

namespace {

using namespace sealengine;
using scenetest::CallLog;

class ParticleEffectViewTest : public effecttest::CEffectViewFixture {
protected:
    // The view's one billboard particle's first picture.
    static std::shared_ptr<CGameTexture> FirstPicture(const CParticleEffectView& view)
    {
        // The three zero indices are not checked here, so the view must already hold at least one
        // emitter view with at least one particle.
        CParticleBillboard* billboard = view.GetEmitterViews()[0]->GetParticles()[0]->GetBillboard();
        return billboard && !billboard->GetImages().empty() ? billboard->GetImages()[0] : nullptr;
    }
};

// A view that is not ready treats its steps as done: Update, BuildCamera, Build and Draw return
// true and leave the scene's log empty. A false result is kept for a view that is ready but cannot
// read its effect, which the end of this test checks.
TEST_F(ParticleEffectViewTest, NotReadyItBuildsAndDrawsNothingAndALatePictureFailsSilently)
{
    Pictures("spark", 1, true);
    Add("a", kObjectBillboard).texture = "spark";
    Add("b", kObjectBillboard).texture = "spark";
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    EXPECT_FALSE(view.IsReady());
    EXPECT_EQ(view.GetEffectName(), "fx\\test");
    EXPECT_EQ(view.GetEffectChangeCount(), m_instance->GetParticleEffect()->GetChangeCount());
    SSceneRenderParam render = Render();
    SCameraOrientation camera;
    m_scene->log.clear();
    EXPECT_TRUE(view.Update(0.0f, *m_instance));
    EXPECT_TRUE(view.BuildCamera(*m_instance, camera));
    EXPECT_TRUE(Build(view, 0.0f));
    for (int pass = 0; pass <= kPassOverlay; ++pass)
        EXPECT_TRUE(view.Draw(pass, render, *m_scene));
    EXPECT_TRUE(m_scene->log.empty());
    EXPECT_TRUE(view.GetBillboardList().GetBillboards().empty());

    // The picture's surface is not there yet: no texture, no message.
    const std::shared_ptr<CGameTexture> picture = FirstPicture(view);
    ASSERT_TRUE(picture);
    ISurface* surface = picture->GetSurface().Get();
    // The raw pointer is used again after the picture lets its surface go, so it needs a reference
    // of its own until SetSurface has handed it back.
    surface->AddRef();
    picture->Release();
    EXPECT_FALSE(view.PrepareTextures(*m_scene));
    EXPECT_FALSE(view.IsReady());
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_TRUE(picture->SetSurface(surface, "fx\\test\\spark.png"));
    surface->Release();
    // A failed preparation is not final: the same view becomes ready once the call is repeated
    // with the surface in place.
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    EXPECT_TRUE(view.IsReady());

    ASSERT_TRUE(view.Update(0.0f, *m_instance));
    ASSERT_TRUE(Build(view, 0.0f));
    EXPECT_EQ(view.GetBillboardList().GetBillboards().size(), 2u);
    EXPECT_EQ(view.GetSortDepth(), std::numeric_limits<float>::lowest());
    EXPECT_TRUE(view.IsTranslucent());
    EXPECT_FALSE(view.IsShadowCaster());
    EXPECT_EQ(view.GetSphereVolume()->radius, 0.0f);
    m_scene->log.clear();
    EXPECT_TRUE(view.Draw(kPassTranslucentDepth, render, *m_scene));
    EXPECT_TRUE(view.Draw(kPassMain, render, *m_scene));
    EXPECT_TRUE(Calls({".DrawTriangles"}).empty());
    // Both billboards go out in one call: two squares of two triangles give the count of 4.
    EXPECT_TRUE(view.Draw(kPassBlended, render, *m_scene));
    EXPECT_EQ(Calls({".DrawTriangles"}), CallLog{".DrawTriangles(0,4)"});

    // The instance losing its effect fails the steps that read it.
    m_instance->ReleaseParticleEffect();
    // The view is still ready here, so the missing effect makes these calls fail. After Reset it
    // is not ready any more, and the same Build succeeds again by doing nothing.
    EXPECT_FALSE(view.Update(0.0f, *m_instance));
    EXPECT_FALSE(Build(view, 0.0f));
    view.Reset();
    EXPECT_FALSE(view.IsReady());
    EXPECT_TRUE(view.GetEmitterViews().empty());
    EXPECT_TRUE(Build(view, 0.0f));
}

TEST_F(ParticleEffectViewTest, TheSoundStartsAtTheFrameWhenTheFrameDoesNotMoveOn)
{
    Add("a", kObjectBillboard);
    ASSERT_TRUE(Load(true));
    const int size = m_instance->GetParticleEffect()->GetSound().Get()->GetSize();
    CParticleEffectView& view = View();
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    const std::string play = "play(4," + std::to_string(size) + ",";
    const struct {
        float frame;
        std::int32_t mode;
        std::vector<std::string> calls;
    } steps[] = {
        {3.0f, 1, {"options(4,200,true)", play + "100)"}},
        {4.0f, 1, {}},
        {10.5f, 2, {}},
        {2.0f, 2, {"options(4,200,true)", play + "66)"}},
        {2.0f, 2, {"options(4,200,true)", play + "66)"}},
        // A stopped clock starts nothing and remembers nothing.
        {1.0f, 0, {}},
        {3.0f, 1, {}},
        {0.0f, 1, {"options(4,200,true)", play + "0)"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        // Cleared for each step, so a start left over from an earlier step cannot satisfy a later
        // one.
        m_sound.calls.clear();
        ASSERT_TRUE(Build(view, step.frame, step.mode));
        EXPECT_EQ(m_sound.calls, step.calls);
    }

    // Without a sound nothing is asked.
    m_instance->GetParticleEffect()->SetSound(nullptr);
    CParticleEffectView& silent = View();
    ASSERT_TRUE(silent.PrepareTextures(*m_scene));
    m_sound.calls.clear();
    // Frame 0 would start a sound both on a first build and after the last step's 0, so the
    // silence comes from the missing sound alone.
    ASSERT_TRUE(Build(silent, 0.0f));
    EXPECT_TRUE(m_sound.calls.empty());
}

// Converting a float outside the range of int, or a NaN, is undefined in C++, so the limits and
// NaN need handling before the cast. Ordinary values are cut towards zero: one frame is 33.3 ms
// and gives 33, minus one gives -33. Thirty frames give 999, just short of the full second.
TEST_F(ParticleEffectViewTest, TheSoundStartIsSaturated)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float frame;
        int ms;
    } cases[] = {{0.0f, 0},       {1.0f, 33},   {30.0f, 999},  {-1.0f, -33},
                 {1e30f, std::numeric_limits<int>::max()}, {-inf, std::numeric_limits<int>::min()}, {nan, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CParticleEffectView::SoundStartMs(c.frame), c.ms) << c.frame;
}

} // namespace
