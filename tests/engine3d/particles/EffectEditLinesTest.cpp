// The guide lines of an effect being edited: none without editor flags,
// the keys of a Bezier path, the start-direction cone and the spawn shape,
// drawn over everything.

#include "engine3d/particles/EffectEditLines.h"
#include "engine3d/particles/EffectKeyEvaluation.h"
#include "engine3d/scene/LineListView.h"
#include "tests/engine3d/particles/EffectViewFixture.h"

#include <map>

namespace {

using namespace sealengine;
using scenetest::CallLog;

// Opaque, since alpha is fixed at 1; the tests compare whole ARGB values.
std::uint32_t Colour(float r, float g, float b)
{
    return math3d::FloatColorToARGB({r, g, b, 1.0f});
}

class EffectEditLines : public effecttest::CEffectViewFixture {
protected:
    // The lines of the loaded effect at the frame, its first object's path
    // and shapes marked.
    std::vector<SDebugLine> LinesAt(float frame)
    {
        // Set on the loaded instance, so Load must have run before. The view is then updated and
        // built for the same frame that the collector gets, which keeps its emitter views in step
        // with the lines.
        m_instance->GetParticleEffect()->GetObject(0)->editorFlags[1] = true;
        CParticleEffectView& view = View();
        // EXPECT rather than ASSERT, which needs a void function; after a failure the lines are
        // still collected.
        EXPECT_TRUE(view.PrepareTextures(*m_scene));
        view.Update(frame, *m_instance);
        EXPECT_TRUE(Build(view, frame));
        return CollectEffectEditLines(*m_instance->GetParticleEffect(), view.GetEmitterViews(), frame, {0, 0, 1});
    }

    // Counts by start colour, which can stand for the whole line because both ends are checked to
    // match.
    static std::map<std::uint32_t, int> CountByColour(const std::vector<SDebugLine>& lines)
    {
        std::map<std::uint32_t, int> counts;
        for (const SDebugLine& line : lines) {
            EXPECT_EQ(line.startColour, line.endColour);
            ++counts[line.startColour];
        }
        return counts;
    }
};

TEST_F(EffectEditLines, WithoutEditorFlagsTheViewHoldsNoLineList)
{
    // Gives the object a spawn shape, so a missing list is down to the flag and not to having
    // nothing to show.
    Add("spark", kObjectBillboard).spawnPositionType = 1;
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    ASSERT_TRUE(Build(view, 0.0f));
    EXPECT_FALSE(view.GetEditLines());

    // Marked, then unmarked: the list comes and goes.
    m_instance->GetParticleEffect()->GetObject(0)->editorFlags[1] = true;
    // Build alone, with no new Load, picks up the changed flag.
    ASSERT_TRUE(Build(view, 0.0f));
    EXPECT_TRUE(view.GetEditLines());
    m_instance->GetParticleEffect()->GetObject(0)->editorFlags[1] = false;
    ASSERT_TRUE(Build(view, 0.0f));
    EXPECT_FALSE(view.GetEditLines());
}

TEST_F(EffectEditLines, ABezierPathMarksEveryThirdKey)
{
    CParticleEffectObject& object = Add("path", kObjectBillboard);
    object.moveType = kMoveBezier;
    for (int i = 0; i < 7; ++i)
        object.positionKeys.push_back({10 * i, 1, float(i), 0.0f, 0.0f});
    ASSERT_TRUE(Load());
    // Past the last key: no emitter marker.
    const std::vector<SDebugLine> lines = LinesAt(100.0f);
    const std::uint32_t marked = Colour(0.0f, 0.8f, 0.8f);
    // Seven boxes of 12 edges and six joins.
    ASSERT_EQ(lines.size(), 7u * 12u + 6u);
    std::vector<float> centres;
    for (std::size_t box = 0, at = 0; box < 7; ++box) {
        float x = 0.0f;
        for (std::size_t k = 0; k < 12; ++k, ++at) {
            EXPECT_EQ(lines[at].startColour, box % 3 == 0 ? marked : 0xFFFFFFFFu) << box;
            x += lines[at].start.x + lines[at].end.x;
        }
        // Twelve edges have 24 ends and count each corner three times, so their mean x is the
        // box's centre, which is the x of its key.
        EXPECT_NEAR(x / 24.0f, float(box), 1e-5f);
        if (box > 0) {
            EXPECT_EQ(lines[at].startColour, 0xFFFFFFFFu);
            EXPECT_EQ(lines[at].start.x, float(box - 1));
            EXPECT_EQ(lines[at].end.x, float(box));
            ++at;
        }
    }
}

// The key sits at frame 5: the arrow's 41 lines show at 5 and 5.9 and are gone at 6. The cone's 40
// lines show at 45 degrees, but not at 0, nor at 90 and 120.
TEST_F(EffectEditLines, TheStartDirectionConeOnlyBelowNinetyDegrees)
{
    const std::uint32_t arrow = Colour(1.0f, 0.0f, 1.0f);
    const std::uint32_t cone = Colour(1.0f, 0.5f, 1.0f);
    const struct {
        float angle, frame;
        int arrowLines, coneLines;
    } cases[] = {{45.0f, 5.0f, 41, 40}, {45.0f, 5.9f, 41, 40}, {90.0f, 5.0f, 41, 0},
                 {120.0f, 5.0f, 41, 0}, {0.0f, 5.0f, 41, 0},  {45.0f, 6.0f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " at " << c.frame);
        // Drops the previous case's object, so the new one is again index 0, which LinesAt marks.
        m_definition.Clear();
        CParticleEffectObject& object = Add("jet", kObjectBillboard);
        object.positionKeys = {{5, 1, 0.0f, 1.0f, 0.0f}};
        object.directionType = 1;
        object.direction = {1.0f, 0.0f, 0.0f};
        object.directionAngle = c.angle;
        ASSERT_TRUE(Load());
        std::map<std::uint32_t, int> counts = CountByColour(LinesAt(c.frame));
        // A colour that does not occur reads as 0 here, because the map's operator[] inserts a
        // zero count.
        EXPECT_EQ(counts[arrow], c.arrowLines);
        EXPECT_EQ(counts[cone], c.coneLines);
    }
}

TEST_F(EffectEditLines, ASphereSpawnShowsThreeCirclesOverEverything)
{
    CParticleEffectObject& object = Add("ball", kObjectBillboard);
    object.spawnPositionType = 1;
    object.spawnDistance = 2.0f;
    ASSERT_TRUE(Load());
    const std::vector<SDebugLine> lines = LinesAt(0.0f);
    std::map<std::uint32_t, int> counts = CountByColour(lines);
    // The new object's one key at the origin is a white box.
    EXPECT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0xFFFFFFFFu], 12);
    EXPECT_EQ(counts[Colour(1.0f, 0.25f, 0.25f)], 20);
    EXPECT_EQ(counts[Colour(0.0f, 0.8f, 0.0f)], 20);
    EXPECT_EQ(counts[Colour(0.4f, 0.4f, 1.0f)], 20);
    for (const SDebugLine& line : lines) {
        if (line.startColour == 0xFFFFFFFFu)
            continue;
        // With a spawn distance of 2, points on the circles have a squared length of 4.
        const math3d::S3D& p = line.start;
        EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 4.0f, 1e-4f);
    }

    // The view that LinesAt built: 12 box edges and three circles of 20 segments make 72 lines.
    CParticleEffectView& view = *m_views.back();
    ASSERT_TRUE(view.GetEditLines());
    EXPECT_EQ(view.GetEditLines()->GetLineCount(), 72);
    SSceneRenderParam render = Render();
    // The loop includes the overlay pass, where one call draws the whole list; the passes before
    // it must draw no lines.
    for (int pass = 0; pass <= kPassOverlay; ++pass) {
        SCOPED_TRACE(pass);
        m_scene->log.clear();
        ASSERT_TRUE(view.Draw(pass, render, *m_scene));
        EXPECT_EQ(Calls({".DrawLines"}).size(), pass == kPassOverlay ? 1u : 0u);
    }
}

} // namespace
