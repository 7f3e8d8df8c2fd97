/*
 * Checks how a detection sprite answers hit tests, either from the rectangle of its part or from a
 * quadrilateral of its own. A test makes its sprite with new, gives it a size or four corners,
 * builds a blender for the part's place and compares HitTest with worked points or with a fresh
 * projection. The last test sends the settings through a binary record and through EX text and
 * compares the saved bytes. Sprites are given back with Release, not deleted.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "tests/parts/sprites/SpriteFixture.h"
#include "tests/support/FakeMainSystem.h"

#include <string>
#include <vector>

namespace {

using partsengine::CRectangleDetectionSprite;
using partsengine::SPartsModelValues;
using spritetest::BlenderOf;

class RectangleDetectionSprite : public spritetest::CSpriteTest {
protected:
    // Corners go in row by row: top left, top right, bottom left, bottom right. The caller owns
    // the sprite and has to Release it.
    static CRectangleDetectionSprite* Quad(const partsengine::SScreenPoint (&corners)[4])
    {
        auto* sprite = new CRectangleDetectionSprite;
        sprite->SetQuadrilateral(corners);
        return sprite;
    }
};

partsengine::CPartsModelBlender At(float x, float y, float rotation)
{
    SPartsModelValues values;
    values.x = x;
    values.y = y;
    values.rotationZ = rotation;
    return BlenderOf(values);
}

TEST_F(RectangleDetectionSprite, ANewSpriteHitsThePartsRectangle)
{
    auto* sprite = new CRectangleDetectionSprite;
    EXPECT_TRUE(sprite->IsRectangleMode());
    EXPECT_EQ(sprite->GetType(), 23);
    EXPECT_TRUE(sprite->HasSprite());
    EXPECT_FALSE(sprite->IsChanged());
    // At (100, 50) this covers x 100 to 140 and y 50 to 70, so the points below lie half a pixel
    // inside or outside an edge.
    sprite->SetRectangle(40.0f, 20.0f);
    const auto blender = At(100.0f, 50.0f, 0.0f);
    EXPECT_TRUE(sprite->HitTest(100.5f, 50.5f, blender, false));
    EXPECT_TRUE(sprite->HitTest(139.5f, 69.5f, blender, false));
    EXPECT_FALSE(sprite->HitTest(140.5f, 60.0f, blender, false));
    EXPECT_FALSE(sprite->HitTest(99.5f, 60.0f, blender, false));
    // The plain part's update grows the rectangle by its offsets.
    sprite->RefreshCorners(5, 10);
    EXPECT_EQ(sprite->GetWidth(), 45);
    EXPECT_EQ(sprite->GetHeight(), 30);
    // An area cuts the rectangle like a CG sprite's.
    sprite->SetArea(common::CRect(40, 0, 10, 10));
    // The rectangle is 45 wide by now and the area starts at 40, so only 5 of the 10 columns asked
    // for are left.
    EXPECT_EQ(sprite->GetWidth(), 5);
    sprite->Release();
}

// The sprite keeps the rectangle's screen quad between tests; after every
// change of place, turn, origin, size or camera it answers as a fresh
// projection of the rectangle does.
TEST_F(RectangleDetectionSprite, TheKeptScreenQuadFollowsEveryChangeOfThePart)
{
    auto* sprite = new CRectangleDetectionSprite;
    struct SStep {
        float x, y, rotation;
        int originMode;
        float width, height;
        int viewWidth, viewHeight;
    };
    // One sprite goes through all the steps in order. The second step repeats the first, so that a
    // quad kept from the step before is put to use; the later ones change something the quad
    // depends on.
    const SStep steps[] = {
        {100, 50, 0, 1, 40, 20, 640, 480}, {100, 50, 0, 1, 40, 20, 640, 480}, // kept
        {130, 70, 0, 1, 40, 20, 640, 480},                                   // moved
        {130, 70, 30, 1, 40, 20, 640, 480},                                  // turned
        {130, 70, 30, 5, 40, 20, 640, 480},                                  // centred
        {130, 70, 30, 5, 60, 10, 640, 480},                                  // resized
        {130, 70, 30, 5, 60, 10, 320, 240},                                  // another camera
        {130, 70, 0, 1, 40, 20, 320, 240},                                   // back
    };
    for (const SStep& step : steps) {
        // Set before the blender is made, so that the blender and both hit tests of a step work
        // with the same camera.
        partsengine::SetDefaultProjection(step.viewWidth, step.viewHeight);
        SPartsModelValues values;
        values.x = step.x;
        values.y = step.y;
        values.rotationZ = step.rotation;
        values.originMode = step.originMode;
        const auto blender = BlenderOf(values);
        sprite->SetRectangle(step.width, step.height);
        int hits = 0;
        // Points at half pixels, three apart, stay off the whole-numbered edges of an unturned
        // rectangle. In the first step 13 columns (102.5 to 138.5) by 7 rows (51.5 to 69.5) fall
        // inside, which makes 91 hits.
        for (float y = 0.5f; y < 160.0f; y += 3.0f) {
            for (float x = 0.5f; x < 220.0f; x += 3.0f) {
                const bool fresh = partsengine::IsPointInPartRect(x, y, blender, int(step.width), int(step.height));
                ASSERT_EQ(sprite->HitTest(x, y, blender, false), fresh) << x << ", " << y;
                hits += fresh ? 1 : 0;
            }
        }
        // Without this a step would also pass if both answers were a miss at every point.
        EXPECT_GT(hits, 20);
    }
    sprite->Release();
}

TEST_F(RectangleDetectionSprite, AQuadrilateralHangsFromThePartsPlaceUnturnedAndScaledByTheWindow)
{
    CRectangleDetectionSprite* sprite = Quad({{0, 0}, {100, 0}, {0, 50}, {100, 50}});
    // The quadrilateral covers x 100 to 200 and y 50 to 100 at every angle; if it turned with the
    // part, the same points would not keep their answers.
    for (const float rotation : {0.0f, 30.0f, 200.0f}) {
        const auto blender = At(100.0f, 50.0f, rotation);
        EXPECT_TRUE(sprite->HitTest(150.0f, 75.0f, blender, false)) << rotation;
        EXPECT_TRUE(sprite->HitTest(199.0f, 99.0f, blender, false)) << rotation;
        EXPECT_FALSE(sprite->HitTest(99.0f, 60.0f, blender, false)) << rotation;
        EXPECT_FALSE(sprite->HitTest(201.0f, 60.0f, blender, false)) << rotation;
        EXPECT_FALSE(sprite->HitTest(250.0f, 125.0f, blender, false)) << rotation;
    }
    {
        testsupport::CFakeMainSystem system;
        system.windowScale = 2.0f;
        // At scale 2 the corners reach 200 x 100 from the part's place, so x runs from 100 to 300.
        // The place itself is not scaled: otherwise the quad would start at x 200 and the miss at
        // 301 would be a hit.
        EXPECT_TRUE(sprite->HitTest(250.0f, 125.0f, At(100.0f, 50.0f, 0.0f), false));
        EXPECT_FALSE(sprite->HitTest(301.0f, 125.0f, At(100.0f, 50.0f, 0.0f), false));
    }
    sprite->Release();

    // All corners meet at (110, 60) on the screen. Even that very point misses, since a quad
    // without extent encloses nothing.
    CRectangleDetectionSprite* point = Quad({{10, 10}, {10, 10}, {10, 10}, {10, 10}});
    for (const float x : {109.0f, 110.0f, 111.0f})
        EXPECT_FALSE(point->HitTest(x, 60.0f, At(100.0f, 50.0f, 0.0f), false));
    point->Release();

    // The size is the extent of all corners, x from 0 to 50 and y from 0 to 35, although the top
    // edge spans only 30.
    CRectangleDetectionSprite* skewed = Quad({{10, 0}, {40, 5}, {0, 30}, {50, 35}});
    EXPECT_EQ(skewed->GetWidth(), 50);
    EXPECT_EQ(skewed->GetHeight(), 35);
    skewed->Release();
}

TEST_F(RectangleDetectionSprite, RecordAndEXTextReadBackTheSameSettings)
{
    CRectangleDetectionSprite* source = Quad({{1.5f, 2}, {30, -4.25f}, {0, 40}, {55, 60}});
    source->SetArea(common::CRect(1, 2, 3, 4));
    fileimage::CFileImageMaker record;
    ASSERT_TRUE(source->Save(record));
    const auto& bytes = record.GetImage();
    // Four corners of two 4-byte numbers make 32 bytes and the four numbers of the area 16, which
    // leaves a single byte.
    EXPECT_EQ(bytes.size(), 1u + 32u + 16u);

    auto* back = new CRectangleDetectionSprite;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(back->Load(40, reader, false));
    fileimage::CFileImageMaker again;
    back->Save(again);
    // Saving once more and comparing bytes covers every stored setting without needing a getter
    // for each.
    EXPECT_EQ(again.GetImage(), bytes);
    // A short record fails.
    fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + bytes.size() - 1);
    EXPECT_FALSE(back->Load(40, shortReader, false));

    std::vector<std::string> lines;
    source->DumpEX(lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "\x8b\xe9\x8c\x60\x83\x82\x81\x5b\x83\x68 = 0");
    EXPECT_EQ(lines[1], "\x8d\xb6\x8f\xe3 = [1.500000, 2.000000]");
    // The dumped lines carry no node of their own, so they are hung under a node named "part",
    // each indented by "*" and a tab.
    std::string text = "part\n";
    for (const std::string& line : lines)
        text += "*\t" + line + "\r\n";
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    ASSERT_NE(ex, nullptr);
    auto* read = new CRectangleDetectionSprite;
    ASSERT_TRUE(read->ReadEX(0, ex->GetTree("part"), false));
    fileimage::CFileImageMaker fromText;
    read->Save(fromText);
    EXPECT_EQ(fromText.GetImage(), bytes);
    // The tree read above was taken from this reader, so the reader is released only after ReadEX
    // is done with it.
    ex->Release();
    read->Release();
    back->Release();
    source->Release();
}

} // namespace
