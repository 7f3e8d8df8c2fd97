// The transition object on the counting device.

#include "graphics/viewtrans/DXTransition.h"
#include "tests/graphics/EngineFixture.h"

#include <algorithm>
#include <cstring>

namespace {

// Each test gets a transition of its own, created once the base fixture has set up its engine and
// released before that fixture is torn down.
class ViewTransitionTest : public graphtest::FakeEngineTest {
protected:
    void SetUp() override
    {
        graphtest::FakeEngineTest::SetUp();
        m_transition = static_cast<viewtrans::CDXTransition*>(viewtrans::CreateViewTransition());
    }
    void TearDown() override
    {
        m_transition->Release();
        graphtest::FakeEngineTest::TearDown();
    }

    viewtrans::CDXTransition* m_transition = nullptr;
};

TEST_F(ViewTransitionTest, BeginNeedsAPrepareAndAKnownTypeAndNothingRunning)
{
    EXPECT_FALSE(m_transition->Begin(1)); // no targets yet
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    // Even after a good Prepare these numbers are refused, and a refused Begin leaves nothing
    // running, so the End below has nothing to end.
    for (int type : {53, 0, 61, -1})
        EXPECT_FALSE(m_transition->Begin(type)) << type;
    EXPECT_FALSE(m_transition->IsRunning());
    EXPECT_FALSE(m_transition->End());
    ASSERT_TRUE(m_transition->Begin(1));
    viewtrans::CDXTransitionType* effect = m_transition->GetEffect();
    // A Begin during a running effect is refused and must not replace it, hence the comparison
    // with the pointer taken before.
    EXPECT_FALSE(m_transition->Begin(2));
    EXPECT_EQ(m_transition->GetEffect(), effect);
    EXPECT_TRUE(m_transition->End());
    EXPECT_FALSE(m_transition->IsRunning());
    EXPECT_EQ(m_transition->GetEffect(), nullptr);
    // A failed Prepare takes the permission away again.
    m_settings.options[0] = 0;
    // The Prepare at the top had succeeded, so the refused Begin after this one shows that the
    // latest Prepare decides.
    EXPECT_FALSE(m_transition->Prepare(m_engine, -1, 48, 0));
    EXPECT_FALSE(m_transition->Begin(1));
}

TEST_F(ViewTransitionTest, PrepareKeepsTheTargetsUntilTheSizeOrOptionChanges)
{
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    IRenderTexture* first = m_transition->GetFirstTarget();
    IRenderTexture* second = m_transition->GetSecondTarget();
    ASSERT_TRUE(m_transition->Begin(1));
    // The same size and option again change nothing: both targets stay and the effect started
    // above runs on.
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    EXPECT_EQ(m_transition->GetFirstTarget(), first);
    EXPECT_EQ(m_transition->GetSecondTarget(), second);
    EXPECT_TRUE(m_transition->IsRunning());
    // A new option ends the running effect and makes both targets again.
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 2));
    EXPECT_NE(m_transition->GetFirstTarget(), first);
    EXPECT_NE(m_transition->GetSecondTarget(), second);
    EXPECT_FALSE(m_transition->IsRunning());
}

TEST_F(ViewTransitionTest, TargetsAndDrawAnswerFalseWhileNothingRuns)
{
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    // Counted after Prepare, so that only a clear made by the refused calls below could change the
    // number.
    const int clears = Calls("ClearRenderTarget");
    EXPECT_FALSE(m_transition->BeginFirstTarget(m_engine));
    EXPECT_FALSE(m_transition->EndSecondTarget());
    EXPECT_FALSE(m_transition->Draw(m_engine));
    EXPECT_EQ(Calls("ClearRenderTarget"), clears);
}

TEST_F(ViewTransitionTest, CrossFadeAtHalfWritesAlpha127OverTheOpaqueOldPicture)
{
    ASSERT_TRUE(m_transition->Prepare(m_engine, 64, 48, 0));
    ASSERT_TRUE(m_transition->Begin(1));
    m_transition->SetProgress(0.5f);
    // Drops the draws recorded so far, leaving just those of the one Draw under test.
    m_record.draws.clear();
    ASSERT_TRUE(m_transition->Draw(m_engine));
    // Two strips of four vertices: the old picture, then the new.
    EXPECT_EQ(m_record.draws, (std::vector<std::pair<int, int>>{{4, 0}, {4, 0}}));
    // The effect's two buffers are the device's only 4-vertex ones.
    std::vector<std::uint32_t> alphas;
    // The buffers are told apart by their size in bytes, since the test doesn't know their ids.
    for (const auto& [id, bytes] : m_record.buffers) {
        if (bytes.size() != 4 * sizeof(viewtrans::SFlatVertex))
            continue;
        viewtrans::SFlatVertex v[4];
        std::memcpy(v, bytes.data(), sizeof(v));
        // The last vertex lies at the far corner, so the strip covers the whole 64 x 48 target.
        EXPECT_EQ(v[3].x, 64.0f);
        EXPECT_EQ(v[3].y, 48.0f);
        alphas.push_back(v[0].colour);
    }
    // The buffers needn't come in drawing order, so the colours are sorted. Half progress gives
    // 0.5 * 255 = 127.5, cut to 127 = 0x7F in the top byte; the old picture keeps 0xFF there.
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{0x7FFFFFFF, 0xFFFFFFFF}));
}

TEST_F(ViewTransitionTest, ProgressAlphaTruncatesAndClamps)
{
    // 0.5 tells truncating from rounding, which would give 128. Progress outside 0 to 1 ends at 0
    // or 255 rather than wrapping in the alpha byte.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {-3.0f, 0}, {7.0f, 255}};
    for (const auto& [progress, alpha] : cases)
        EXPECT_EQ(viewtrans::ProgressAlpha(progress), alpha) << progress;
}

} // namespace
