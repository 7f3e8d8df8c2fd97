/*
 * Compares the hit test of a sprite surface with geometry worked out separately in double
 * precision. The grid test places a checkered picture through a blender, reads back the projected
 * corners and texture coordinates, and predicts from them whether each screen point should hit,
 * with and without the alpha test. Two smaller tests pin down pictures with nothing to hit and the
 * shift made by a display area. In all of them a blender has to be applied before a placed picture
 * is tested, since that is what positions it.
 */
#include "graphics/ririduri/Sprite.h"
#include "parts/sprites/SpriteSurface.h"
#include "tests/parts/sprites/SpriteFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using partsengine::CSpriteSurface;
using partsengine::SPartsModelValues;
using spritetest::BlenderOf;

class SpriteSurfaceHit : public spritetest::CSpriteTest {};

// The picture's place on screen as a projective map of the unit square onto
// the drawn quad, inverted in double: what a plane seen through a camera
// shows at a screen point.
class CQuadReference {
public:
    explicit CQuadReference(const ririduri::CSprite& sprite)
    {
        // The corners are read as q[0] for (s, t) = (0, 0), q[1] for (1, 0), q[2] for (0, 1) and
        // q[3] for (1, 1), so the last two do not run around the outline.
        const auto* q = sprite.projected;
        // Both sums are zero when the quad is a parallelogram. Then g and h stay 0 and the map is
        // affine; otherwise they carry the perspective.
        const double sx = double(q[0].x) - q[1].x + q[3].x - q[2].x;
        const double sy = double(q[0].y) - q[1].y + q[3].y - q[2].y;
        double g = 0.0, h = 0.0;
        if (sx != 0.0 || sy != 0.0) {
            const double dx1 = double(q[1].x) - q[3].x, dx2 = double(q[2].x) - q[3].x;
            const double dy1 = double(q[1].y) - q[3].y, dy2 = double(q[2].y) - q[3].y;
            const double den = dx1 * dy2 - dx2 * dy1;
            g = (sx * dy2 - dx2 * sy) / den;
            h = (dx1 * sy - sx * dy1) / den;
        }
        const double m[9] = {q[1].x - q[0].x + g * q[1].x, q[2].x - q[0].x + h * q[2].x, q[0].x,
                             q[1].y - q[0].y + g * q[1].y, q[2].y - q[0].y + h * q[2].y, q[0].y,
                             g, h, 1.0};
        // The adjugate is the inverse up to a factor the division removes.
        m_inverse[0] = m[4] * m[8] - m[5] * m[7];
        m_inverse[1] = m[2] * m[7] - m[1] * m[8];
        m_inverse[2] = m[1] * m[5] - m[2] * m[4];
        m_inverse[3] = m[5] * m[6] - m[3] * m[8];
        m_inverse[4] = m[0] * m[8] - m[2] * m[6];
        m_inverse[5] = m[2] * m[3] - m[0] * m[5];
        m_inverse[6] = m[3] * m[7] - m[4] * m[6];
        m_inverse[7] = m[1] * m[6] - m[0] * m[7];
        m_inverse[8] = m[0] * m[4] - m[1] * m[3];
    }
    // The point's place (s, t) on the unit square.
    void Map(double x, double y, double& s, double& t) const
    {
        const double* n = m_inverse;
        // The common factor left in the adjugate scales w and both numerators alike, so dividing
        // by w cancels it.
        const double w = n[6] * x + n[7] * y + n[8];
        s = (n[0] * x + n[1] * y + n[2]) / w;
        t = (n[3] * x + n[4] * y + n[5]) / w;
    }

private:
    double m_inverse[9];
};

// Works on either side of the integer: 2.9995 and 3.0005 are both within 1e-3 of 3.
bool NearInteger(double value, double margin) { return std::abs(value - std::round(value)) < margin; }

// A 40 x 40 checkerboard of 4-pixel squares, alpha 255 and 0.
void FillChecker(ISurface* surface)
{
    // Only the alpha byte is written. Pixel (0, 0) has an even sum and is clear, (4, 0) is opaque,
    // and (4, 4) is clear again.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            surface->GetPixelAddress(x, y)[3] = ((x / 4 + y / 4) & 1) ? 255 : 0;
}

struct SHitCase {
    const char* name;
    float rotationY;
    float rotationZ;
    bool horizontalFlip;
    bool verticalFlip;
};

TEST_F(SpriteSurfaceHit, HitsMatchAProjectiveReferenceOverAGrid)
{
    const SHitCase cases[] = {
        {"flat", 0, 0, false, false},
        {"turned about z", 0, 30, false, false},
        {"turned about y", 30, 0, false, false},
        {"flipped", 0, 0, true, false},
        {"flipped both and turned", 0, 30, true, true},
        {"turned about y and z", 25, -40, false, true},
    };
    for (const SHitCase& c : cases) {
        for (const bool alphaTest : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (alphaTest ? ", alpha test" : ""));
            CSpriteSurface holder;
            ASSERT_TRUE(holder.CreateFilled(40, 40, 0, 0, 0, 0));
            FillChecker(holder.GetSurface());
            SPartsModelValues values;
            values.x = 100.0f;
            values.y = 50.0f;
            values.originMode = 5;
            values.rotationY = c.rotationY;
            values.rotationZ = c.rotationZ;
            values.horizontalFlip = c.horizontalFlip;
            values.verticalFlip = c.verticalFlip;
            holder.ApplyBlender(BlenderOf(values));
            const ririduri::CSprite& sprite = *holder.GetSprite();
            // The reference copies what it needs from the corners at once, so it has to be made
            // after ApplyBlender has projected them.
            const CQuadReference reference(sprite);
            const auto* tex = sprite.texCoords;
            // Hits stay inside the box of the corners truncated to pixels.
            double box[4] = {1e9, 1e9, -1e9, -1e9};
            for (const auto& corner : sprite.projected) {
                box[0] = std::min(box[0], std::trunc(double(corner.x)));
                box[1] = std::min(box[1], std::trunc(double(corner.y)));
                box[2] = std::max(box[2], std::trunc(double(corner.x)));
                box[3] = std::max(box[3], std::trunc(double(corner.y)));
            }
            int compared = 0, hits = 0, wrong = 0;
            for (int gy = 0; gy < 100; ++gy)
                for (int gx = 0; gx < 100; ++gx) {
                    // The points run from (50.37, 0.37) to (149.37, 99.37) around the part's
                    // position (100, 50). The fraction keeps them off whole pixel coordinates.
                    const double x = 50 + gx + 0.37, y = gy + 0.37;
                    double s = 0, t = 0;
                    reference.Map(x, y, s, t);
                    // On an edge of the quad, s or t is 0 or 1, and float and double rounding may
                    // fall on different sides. Such points prove nothing and are left out.
                    if (NearInteger(s, 1e-3) || NearInteger(t, 1e-3))
                        continue;
                    // The box is half open: its left and top edges belong to it, its right and
                    // bottom edges do not.
                    bool expected = s > 0 && s < 1 && t > 0 && t < 1 && x >= box[0] && y >= box[1] &&
                                    x < box[2] && y < box[3];
                    if (expected && alphaTest) {
                        // The texture coordinates count in pixels here and may run either way.
                        // With u going from 0 to 40, s = 0.26 gives 10.4, which is pixel 10.
                        const double u = tex[0].u + s * (double(tex[1].u) - tex[0].u);
                        const double v = tex[0].v + t * (double(tex[2].v) - tex[0].v);
                        // Close to a border between two pixels, rounding could pick the neighbour,
                        // whose alpha may be the opposite.
                        if (NearInteger(u, 1e-2) || NearInteger(v, 1e-2))
                            continue;
                        expected = holder.GetSurface()->GetPixelAddress(int(u), int(v))[3] != 0;
                    }
                    ++compared;
                    hits += expected;
                    const bool got = holder.HitTest(float(x), float(y), alphaTest);
                    // The counter moves only on a mismatch, so each case and alpha setting reports
                    // at most five points.
                    if (got != expected && wrong++ < 5)
                        ADD_FAILURE() << "at " << x << ", " << y << ": " << got;
                }
            // Of the 10000 points more than 8000 must be compared, and enough must be hits, so
            // that skipped points or a misplaced picture cannot let the loop pass emptily.
            EXPECT_GT(compared, 8000);
            EXPECT_GT(hits, alphaTest ? 300 : 800);
        }
    }
}

TEST_F(SpriteSurfaceHit, DegenerateAndEmptySpritesNeverHit)
{
    CSpriteSurface empty;
    EXPECT_FALSE(empty.HitTest(0.0f, 0.0f, false));
    for (const float rotation : {0.0f, 30.0f}) {
        CSpriteSurface holder;
        ASSERT_TRUE(holder.CreateFilled(40, 40, 0, 0, 0, 255));
        SPartsModelValues values;
        values.x = 100.0f;
        values.y = 50.0f;
        // A zero scale folds the quad to no width. The first point tested is the part's position
        // itself, and even that must miss.
        values.scaleX = 0.0f;
        values.rotationZ = rotation;
        holder.ApplyBlender(BlenderOf(values));
        for (int i = 0; i < 40; ++i)
            EXPECT_FALSE(holder.HitTest(100.0f + float(i) * 0.5f, 50.0f + float(i), false)) << rotation;
    }
}

TEST_F(SpriteSurfaceHit, TheAlphaTestReadsThePixelShownThroughTheDisplayArea)
{
    // Only the pixel (12, 11) is opaque; with the display area starting at
    // (10, 10) it is shown at (2, 1) from the part's position.
    CSpriteSurface holder;
    ASSERT_TRUE(holder.CreateFilled(40, 40, 0, 0, 0, 0));
    // An alpha of 1 is enough: the test asks for nonzero, not for some threshold.
    holder.GetSurface()->GetPixelAddress(12, 11)[3] = 1;
    SPartsModelValues values;
    values.x = 100.0f;
    values.y = 50.0f;
    values.displayArea = {10, 10, 20, 20};
    holder.ApplyBlender(BlenderOf(values));
    // The offset from the position is (2.5, 1.5); adding the area's start gives (12.5, 11.5),
    // inside the opaque pixel.
    EXPECT_TRUE(holder.HitTest(102.5f, 51.5f, true));
    // This point shows pixel (22, 21), which is clear. A test that forgot the area's start would
    // read (12, 11) and hit.
    EXPECT_FALSE(holder.HitTest(112.5f, 61.5f, true));
    EXPECT_TRUE(holder.HitTest(112.5f, 61.5f, false));
    // An offset of 20.5 lies past the 20 pixel wide area, although the surface itself goes on to
    // 40.
    EXPECT_FALSE(holder.HitTest(120.5f, 61.5f, false));
}

} // namespace
