/*
 * Loads pictures by name into CCGSprite and CCGDetectionSprite and checks what they show, keep,
 * save and hit. The fixture brings up the graphics layer and the projection, then serves an
 * archive with two encoded test patterns. The tests create sprites with new and hand them back
 * with Release. A failed load has to leave the earlier picture and name in place, and a sprite's
 * state has to survive both its binary record and its text form.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/CGSprite.h"
#include "platform/TextCodec.h"
#include "tests/images/cgmanager/CGManagerFixture.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using partsengine::CCGDetectionSprite;
using partsengine::CCGSprite;
using spritetest::ReadLines;
using spritetest::Saved;

constexpr char kMissingPrefix[] = "\x82\x62\x82\x66\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5"
                                  "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x81\x79";

// The missing-CG line as the developer log shows it on standard error.
std::string MissingLine(const std::string& name)
{
    // The name is joined on while everything is still code page 932, so the whole line goes
    // through one conversion to UTF-8 before it is compared with the captured output.
    return platform::Cp932ToUtf8(std::string(kMissingPrefix) + name + "\x81\x7a\n\n");
}

// CGs in an archive: "a" 40 x 40 and "b" 20 x 10, both with alpha.
class CGSprite : public imagetest::CGManagerTest {
protected:
    void SetUp() override
    {
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
        ISurface* a = imagetest::Pattern(40, 40);
        ISurface* b = imagetest::Pattern(20, 10);
        Start({{"a", cgtool::WriteQNT(a)}, {"b", cgtool::WriteQNT(b)}});
        // The archive was built from the encoded bytes, so the surfaces are no longer needed.
        a->Release();
        b->Release();
    }
    void TearDown() override
    {
        // Takes back the default projection set in SetUp, so that 640 x 480 does not carry over
        // into later tests.
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
    }

    // Returns everything written to standard error while run executes. GoogleTest allows one such
    // capture at a time, so run must not start its own.
    static std::string Logged(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(CGSprite, TheSameNameLoadsOnceAndTheEmptyNameClears)
{
    auto* sprite = new CCGSprite;
    EXPECT_EQ(sprite->GetType(), 17);
    ASSERT_TRUE(sprite->SetCG("a", 0));
    const ririduri::CSprite* first = sprite->GetSpriteSurface().GetSprite();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 40);
    // Cleared here so that the IsChanged check below speaks only of the second SetCG.
    sprite->ClearChanged();
    EXPECT_TRUE(sprite->SetCG("a", 0));
    // The same pointer shows that the repeated name and deformation did not build a new sprite.
    EXPECT_EQ(sprite->GetSpriteSurface().GetSprite(), first);
    EXPECT_FALSE(sprite->IsChanged());
    // Another deformation loads again, mirrored.
    EXPECT_TRUE(sprite->SetCG("a", 1));
    EXPECT_NE(sprite->GetSpriteSurface().GetSprite(), nullptr);
    // The flag was clear before this call, so it is what proves the reload.
    EXPECT_TRUE(sprite->IsChanged());
    // An empty name is a successful request for no picture, unlike a name that cannot be found.
    EXPECT_TRUE(sprite->SetCG("", 0));
    EXPECT_FALSE(sprite->HasSprite());
    EXPECT_EQ(sprite->GetWidth(), 0);
    // The same name and deformation as before the clearing must load again and not pass as already
    // shown.
    EXPECT_TRUE(sprite->SetCG("a", 1));
    EXPECT_TRUE(sprite->HasSprite());
    // Deformations without a size fail after the plain CG loaded.
    EXPECT_FALSE(sprite->SetCG("b", 3));
    // The failed call for "b" does not leave its name behind.
    EXPECT_EQ(sprite->GetCGName(), "a");
    sprite->Release();
}

TEST_F(CGSprite, AMissingCGIsLoggedAndKeepsTheOldPicture)
{
    auto* sprite = new CCGSprite;
    ASSERT_TRUE(sprite->SetCG("b", 0));
    const ririduri::CSprite* shown = sprite->GetSpriteSurface().GetSprite();
    const std::string log = Logged([&] { EXPECT_FALSE(sprite->SetCG("nothing", 0)); });
    // The whole capture is compared, so the message must appear once and nothing else may be
    // logged.
    EXPECT_EQ(log, MissingLine("nothing"));
    EXPECT_EQ(sprite->GetSpriteSurface().GetSprite(), shown);
    EXPECT_EQ(sprite->GetCGName(), "b");
    sprite->Release();
}

TEST_F(CGSprite, SaveNamesReadFilesInsideTheSaveFolderOnly)
{
    testsupport::CTempFolder saveRoot;
    saveRoot.MakeHostFolder("Saves");
    // 12 x 7 differs from both archive pictures, so the size alone shows that the file was read.
    ISurface* shot = imagetest::Pattern(12, 7);
    const cgtool::Bytes bytes = cgtool::WriteQNT(shot);
    shot->Release();
    saveRoot.WriteHostFile("Saves/shot1.qnt", std::string(bytes.begin(), bytes.end()));
    // A valid picture one level above the save folder: the names below that point to it must fail
    // because of their path, not because the file is absent or broken.
    saveRoot.WriteHostFile("outside.qnt", std::string(bytes.begin(), bytes.end()));
    testsupport::CFakeMainSystem system;
    // The root ends in a separator because the folder name is given apart from it.
    system.saveRoot = saveRoot.Engine() + "\\";
    system.saveFolder = "Saves";

    auto* sprite = new CCGSprite;
    EXPECT_TRUE(sprite->SetCG("<save>shot1.qnt", 0));
    EXPECT_EQ(sprite->GetWidth(), 12);
    EXPECT_EQ(sprite->GetHeight(), 7);
    // In order: a file that does not exist, a step up to the parent, a path from the root, and a
    // drive prefix. Each is refused and logged like any missing CG.
    for (const std::string name : {"<save>shot2.qnt", "<save>..\\outside.qnt", "<save>\\outside.qnt",
                                   "<save>C:outside.qnt"}) {
        const std::string log = Logged([&] { EXPECT_FALSE(sprite->SetCG(name, 0)) << name; });
        EXPECT_EQ(log, MissingLine(name));
    }
    EXPECT_EQ(sprite->GetCGName(), "<save>shot1.qnt");
    sprite->Release();
}

TEST_F(CGSprite, APartOfACGKeepsWhatLiesInside)
{
    partsengine::CSpriteSurface holder;
    // The rectangle is x, y, width, height. Across, -5 to 15 is cut to 0 to 15, giving 15; down,
    // 30 to 50 is cut to 30 to 40, giving 10.
    EXPECT_TRUE(holder.LoadCGPart("a", common::CRect(-5, 30, 20, 20), false));
    EXPECT_EQ(holder.GetWidth(), 15);
    EXPECT_EQ(holder.GetHeight(), 10);
    // Starts at x = 40, just past the last column, so nothing is left to keep.
    EXPECT_FALSE(holder.LoadCGPart("a", common::CRect(40, 0, 5, 5), false));
    // The right edge is -2147483647 + 2147483647 = 0, which touches the picture without
    // overlapping it. The clipping has to get this right with values near the limits of int.
    EXPECT_FALSE(holder.LoadCGPart("a", common::CRect(-2147483647, 0, 2147483647, 5), false));
    EXPECT_TRUE(holder.LoadCGPart("", common::CRect(0, 0, 5, 5), false));
    EXPECT_EQ(holder.GetSprite(), nullptr);
}

TEST_F(CGSprite, DrawingOnACachedCGLeavesItAloneForOtherSprites)
{
    auto* drawn = new CCGSprite;
    auto* other = new CCGSprite;
    ASSERT_TRUE(drawn->SetCG("a", 0));
    ASSERT_TRUE(other->SetCG("a", 0));
    ISurface* cached = other->GetSpriteSurface().GetSurface();
    // A copy of the first row, 40 pixels of 4 bytes, taken before the fill because cached points
    // at live pixels.
    const std::vector<std::uint8_t> before(cached->GetPixelAddress(0, 0), cached->GetPixelAddress(0, 0) + 40 * 4);
    // The fill has to land on pixels of the sprite's own; written through to shared ones, it would
    // show up in the row compared next.
    EXPECT_TRUE(drawn->GetSpriteSurface().FillColorAlpha(0, 0, 40, 40, 1, 2, 3, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(cached->GetPixelAddress(0, 0), cached->GetPixelAddress(0, 0) + 40 * 4),
              before);
    // The fourth byte is alpha, and the 4 shows that the fill did reach this sprite.
    EXPECT_EQ(drawn->GetSpriteSurface().GetSurface()->GetPixelAddress(5, 5)[3], 4);
    // A sprite loaded after the fill still gets the original pixel, so later loads are not
    // affected either.
    auto* late = new CCGSprite;
    ASSERT_TRUE(late->SetCG("a", 0));
    EXPECT_EQ(late->GetSpriteSurface().GetSurface()->GetPixelAddress(0, 0)[0], before[0]);
    late->Release();
    other->Release();
    drawn->Release();
}

TEST_F(CGSprite, RecordsAndEXTextOfBothKindsReadBack)
{
    auto* cg = new CCGSprite;
    ASSERT_TRUE(cg->SetCG("a", 2));
    cg->SetArea(common::CRect(1, 2, 30, 20));
    cg->SetArea(common::CRect(-1, 2, 3, 4));  // ignored
    auto* mask = new CCGDetectionSprite;
    ASSERT_TRUE(mask->SetCG("b"));
    mask->SetArea(common::CRect(0, 1, 5, 0));
    // An area with a width but no height is taken as given and does not fall back to the whole CG.
    EXPECT_EQ(mask->GetHeight(), 0);
    partsengine::CSprite* sources[] = {cg, mask};
    for (partsengine::CSprite* source : sources) {
        SCOPED_TRACE(source->GetType());
        const auto bytes = Saved(*source);
        // Load fills an existing object, so the type number picks the class to create first; 17 is
        // CCGSprite.
        partsengine::CSprite* back = source->GetType() == 17 ? static_cast<partsengine::CSprite*>(new CCGSprite)
                                                              : new CCGDetectionSprite;
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
        ASSERT_TRUE(back->Load(40, reader, false));
        EXPECT_EQ(Saved(*back), bytes);
        EXPECT_EQ(back->GetWidth(), source->GetWidth());
        // One byte short of a full record must already fail.
        fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + bytes.size() - 1);
        EXPECT_FALSE(back->Load(40, shortReader, false));
        back->Release();

        std::vector<std::string> lines;
        source->DumpEX(lines);
        partsengine::CSprite* read = source->GetType() == 17 ? static_cast<partsengine::CSprite*>(new CCGSprite)
                                                              : new CCGDetectionSprite;
        ReadLines(*read, lines);
        EXPECT_EQ(Saved(*read), bytes);
        read->Release();
    }
    std::vector<std::string> lines;
    cg->DumpEX(lines);
    // The area is still the first one set, so the ignored rectangle with x = -1 left no trace.
    EXPECT_EQ(lines, (std::vector<std::string>{"\x82\x62\x82\x66\x96\xbc = \"a\"", "\x95\xcf\x8c\x60 = 2",
                                               "\x83\x54\x81\x5b\x83\x74\x83\x46\x83\x43\x83\x58\x83\x47\x83\x8a"
                                               "\x83\x41 = [1, 2, 30, 20]"}));
    mask->Release();
    cg->Release();
}

TEST_F(CGSprite, TheDetectionSpriteHitsWhereTheCGIsNotTransparent)
{
    auto* mask = new CCGDetectionSprite;
    // Holds even before a CG has been set.
    EXPECT_TRUE(mask->HasSprite());
    ASSERT_TRUE(mask->SetCG("a"));
    partsengine::SPartsModelValues values;
    values.x = 100.0f;
    values.y = 50.0f;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    // The same pattern that SetUp encoded as "a", used here as the truth about each pixel's alpha.
    ISurface* picture = imagetest::Pattern(40, 40);
    int compared = 0;
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const bool opaque = picture->GetPixelAddress(x, y)[3] != 0;
            // The part stands at (100, 50), so pixel (x, y) is expected there on screen; the added
            // 0.5 aims at its centre, away from rounding at the edges.
            EXPECT_EQ(mask->HitTest(100.5f + float(x), 50.5f + float(y), blender, false), opaque) << x << "," << y;
            ++compared;
        }
    picture->Release();
    // The first column to the right of the picture, which ends at 100 + 40.
    EXPECT_FALSE(mask->HitTest(140.5f, 60.5f, blender, false));
    // A missing CG keeps the old mask and name.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mask->SetCG("nothing"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mask->GetCGName(), "a");
    EXPECT_EQ(mask->GetWidth(), 40);
    mask->Release();
}

} // namespace
