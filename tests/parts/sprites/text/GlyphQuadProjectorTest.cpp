// A run's glyph quads worked from what its glyphs share: wherever the
// shortcut is taken, the very bits of the full projection of each glyph's
// moved blender, over turns, scales, flips, cameras, centres and moves.

#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/SpriteQuad.h"
#include "parts/sprites/text/GlyphQuadProjector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using partsengine::CGlyphQuadProjector;
using partsengine::CPartsModelBlender;
using partsengine::CProjection;
using partsengine::SSpriteQuad;

struct SStep {
    float x, y, scaleX, scaleY, rotationX, rotationY, rotationZ;
    int originX, originY;
    bool horizontalFlip, verticalFlip;
};

struct SQuadBits {
    SSpriteQuad quad{};
    ririduri::SCorner clip[4]{};

    bool operator==(const SQuadBits& other) const
    {
        return std::memcmp(&quad, &other.quad, sizeof quad) == 0 && std::memcmp(clip, other.clip, sizeof clip) == 0;
    }
};

TEST(GlyphQuadProjector, PlacesEveryGlyphAsTheFullProjectionToTheBit)
{
    const CProjection cameras[] = {CProjection(1280, 720, 30.0f), CProjection(800, 600, 45.0f),
                                   CProjection(641, 479, 30.0f), CProjection(1024, 768, -2.0f),
                                   CProjection(0, 0, 30.0f)};
    const float centres[][2] = {{640.0f, 360.0f}, {0.0f, 0.0f}, {12.5f, -3.0f}};
    const SStep parents[] = {
        {0, 0, 1, 1, 0, 0, 0, 0, 0, false, false},       {10.5f, -3.25f, 1, 1, 0, 0, 0, 0, 0, false, false},
        {100, 50, 2, 2, 0, 0, 0, 3, 7, false, false},    {7, 9, 0.5f, 1.37f, 0, 0, 0, 0, 0, false, false},
        {3, 4, -1, 1, 0, 0, 0, 0, 0, false, false},      {0, 0, 0, 1, 0, 0, 0, 0, 0, false, false},
        {20, 30, 1, 1, 0, 0, 30, 0, 0, false, false},    {20, 30, 1, 1, 20, 0, 0, 0, 0, false, false},
        {20, 30, 1.5f, 1, 0, 15, 0, 0, 0, false, false}, {5, 6, 1, 1, 0, 0, 0, 0, 0, true, false},
        {5, 6, 1, 1, 0, 0, 0, 0, 0, false, true},        {1e30f, -1e30f, 1, 1, 0, 0, 0, 0, 0, false, false},
    };
    const SStep lines[] = {{10, 10, 1, 1, 0, 0, 0, 0, 0, false, false},
                           {12.5f, 203, 1, 1, 0, 0, 0, 0, 0, false, false},
                           {-40, 0, 1, 1, 0, 0, 0, 8, 8, false, false},
                           {0, 0, 3, 0.25f, 0, 0, 0, 0, 0, false, false}};
    // Glyphs of one line share their y; the projector keeps their edges.
    const float moves[][2] = {{0, 0},       {17, 0},      {-5, 3},        {40, 3},
                              {1000, -20},  {123456, 7},  {0.5f, -0.75f}, {9, -0.75f}};
    const int sizes[][2] = {{0, 0}, {1, 16}, {9, 16}, {33, 7}};

    int shortcuts = 0, refusals = 0;
    for (const CProjection& camera : cameras) {
        for (const auto& centre : centres) {
            for (const SStep& parent : parents) {
                for (const SStep& line : lines) {
                    CPartsModelBlender blender;
                    blender.SetProjection(camera);
                    blender.transform.centreX = centre[0];
                    blender.transform.centreY = centre[1];
                    for (const SStep* s : {&parent, &line})
                        blender.transform.ApplyStep(s->x, s->y, camera, s->scaleX, s->scaleY, s->rotationX,
                                                    s->rotationY, s->rotationZ, s->originX, s->originY,
                                                    s->horizontalFlip, s->verticalFlip);
                    CGlyphQuadProjector projector(blender);
                    for (const auto& move : moves) {
                        const bool taken = projector.SetMove(move[0], move[1]);
                        (taken ? shortcuts : refusals)++;
                        if (!taken)
                            continue;
                        CPartsModelBlender glyph = blender;
                        glyph.transform.Translate(move[0], move[1], camera);
                        // Glyphs are placed from their top left; other
                        // origins take the general offsets.
                        for (const auto& size : sizes) {
                            for (int origin : {1, 5, 9}) {
                                glyph.originMode = blender.originMode = origin;
                                SQuadBits full, shortcut;
                                partsengine::ProjectSpriteQuad(glyph, size[0], size[1], 3.0f, 5.0f, full.quad,
                                                               full.clip);
                                projector.Project(blender, size[0], size[1], 3.0f, 5.0f, shortcut.quad.corners,
                                                  shortcut.quad.texture, shortcut.clip);
                                ASSERT_TRUE(full == shortcut)
                                    << "camera " << camera.GetWidth() << "x" << camera.GetHeight() << " centre "
                                    << centre[0] << "," << centre[1] << " parent " << &parent - parents
                                    << " line " << &line - lines << " move " << move[0] << "," << move[1]
                                    << " size " << size[0] << " origin " << origin;
                            }
                        }
                    }
                }
            }
        }
    }
    // The plain runs take the shortcut; turned, flipped and centreless ones
    // and the empty camera do not.
    EXPECT_GT(shortcuts, 1000);
    EXPECT_GT(refusals, 1000);
}

TEST(GlyphQuadProjector, RefusesWhatItCannotPlaceExactly)
{
    const CProjection camera(1280, 720, 30.0f);
    const auto projectorFor = [&](const SStep& s, float centreX) {
        CPartsModelBlender blender;
        blender.SetProjection(camera);
        blender.transform.centreX = centreX;
        blender.transform.centreY = 360.0f;
        blender.transform.ApplyStep(s.x, s.y, camera, s.scaleX, s.scaleY, s.rotationX, s.rotationY, s.rotationZ,
                                    s.originX, s.originY, s.horizontalFlip, s.verticalFlip);
        return CGlyphQuadProjector(blender);
    };
    EXPECT_TRUE(projectorFor({10, 10, 1, 1, 0, 0, 0, 0, 0, false, false}, 640.0f).IsUsable());
    EXPECT_FALSE(projectorFor({10, 10, 1, 1, 0, 0, 90, 0, 0, false, false}, 640.0f).IsUsable());
    EXPECT_FALSE(projectorFor({10, 10, 1, 1, 0, 0, 0, 0, 0, true, false}, 640.0f).IsUsable());
    // A centre on the view's edge leaves nothing to tell a zero's sign by.
    EXPECT_FALSE(projectorFor({10, 10, 1, 1, 0, 0, 0, 0, 0, false, false}, 0.0f).IsUsable());
    const float infinite = std::numeric_limits<float>::infinity();
    CGlyphQuadProjector far = projectorFor({10, 10, 1, 1, 0, 0, 0, 0, 0, false, false}, 640.0f);
    EXPECT_FALSE(far.SetMove(infinite, 0.0f));
    EXPECT_TRUE(far.SetMove(5.0f, 0.0f));
}

// A projector takes a line's vertical move only from a blender that is the
// one it was made of but for that move: the same camera, whether the
// blender's own (the same object or an equal one) or the default one, and
// the same centre.
TEST(GlyphQuadProjector, TakesALineMoveOnlyUnderItsCameraAndCentre)
{
    partsengine::SetDefaultProjection(1280, 720);
    const CProjection equal(1280, 720, partsengine::CProjection::kDefaultFieldOfView);
    const CProjection other(800, 600, 45.0f);
    const auto blenderAt = [](float x, float y, const CProjection* camera, float centreX) {
        CPartsModelBlender blender;
        if (camera)
            blender.SetProjection(*camera);
        blender.transform.centreX = centreX;
        blender.transform.centreY = 360.0f;
        blender.transform.ApplyStep(x, y, blender.GetProjection(), 1, 1, 0, 0, 0, 0, 0, false, false);
        return blender;
    };
    struct SCase {
        const char* name;
        bool taken;
        // The camera of the projector's blender, and the moved one.
        const CProjection* made;
        const CProjection* moved;
        float x, centreX;
        // The default camera's size when the move comes (0: as it was).
        int defaultWidth, defaultHeight;
    };
    const SCase cases[] = {
        {"default camera", true, nullptr, nullptr, 10, 640, 0, 0},
        {"own camera", true, &other, &other, 10, 640, 0, 0},
        {"an equal camera of its own", true, nullptr, &equal, 10, 640, 0, 0},
        {"another camera", false, nullptr, &other, 10, 640, 0, 0},
        {"default camera replaced", false, nullptr, nullptr, 10, 640, 800, 600},
        {"default camera made anew alike", true, nullptr, nullptr, 10, 640, 1280, 720},
        {"another centre", false, nullptr, nullptr, 10, 600, 0, 0},
        {"moved sideways", false, nullptr, nullptr, 12, 640, 0, 0},
    };
    for (const SCase& c : cases) {
        const CPartsModelBlender made = blenderAt(10, 10, c.made, 640);
        // The moved blender shares the made one's camera object where they
        // name the same.
        CPartsModelBlender moved = made;
        if (c.moved != c.made)
            moved = blenderAt(c.x, 58, c.moved, c.centreX);
        else
            moved.transform = blenderAt(c.x, 58, c.moved, c.centreX).transform;
        CGlyphQuadProjector projector(made);
        if (c.defaultWidth)
            partsengine::SetDefaultProjection(c.defaultWidth, c.defaultHeight);
        EXPECT_EQ(projector.TakeLineMove(moved), c.taken) << c.name;
        partsengine::SetDefaultProjection(1280, 720);
    }
    partsengine::SetDefaultProjection(0, 0);
}

} // namespace
