/*
 * Exercises the construction sprite from appending records to showing, hit testing, saving and
 * loading the result. Appending only grows the program; a picture appears after a build, made at
 * once or on the maker's worker, and the surface area then picks the part that is shown. Saved
 * bytes and EX text each have to give back the program and the area, though the bytes keep less of
 * a record than the text. The sprites are reference counted and are let go with Release.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace constructiontest;
using namespace partsengine;

using ConstructionSprite = CConstructionTest;

// Gives the saved bytes of a sprite, so that two sprites can be compared by what they would write.
std::vector<std::uint8_t> Saved(const CSprite& sprite)
{
    fileimage::CFileImageMaker maker;
    sprite.Save(maker);
    return maker.GetImage();
}

TEST_F(ConstructionSprite, AppendingFollowsItsOwnRulesAndNeverBuilds)
{
    auto* sprite = new CConstructionSprite(&m_maker);
    EXPECT_EQ(sprite->GetType(), 24);
    ASSERT_TRUE(sprite->CreateSurface(50, 200));
    EXPECT_TRUE(sprite->AddFill(5, 5, 10, 10, 255, 0, 0));
    EXPECT_TRUE(sprite->AddBlendFill(5, 5, 10, 10, 1, 2, 3, 100));
    EXPECT_TRUE(sprite->AddFillWithAlpha(5, 5, 10, 10, 1, 2, 3, 100));
    EXPECT_TRUE(sprite->AddGradation(5, 5, 10, 10, 1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(sprite->AddRectangle(5, 6, 10, 11, 1, 2, 3));
    EXPECT_TRUE(sprite->AddLine(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_TRUE(sprite->AddAlphaMapGradation(5, 6, 10, 11, 12, 13));
    EXPECT_TRUE(sprite->AddAlphaMapGradation2(5, 6, 10, 11, 12, 13));
    EXPECT_TRUE(sprite->AddCGPartCopy("cg", 1, 2, 10, 11, 3, 4, 5, 6, 2));
    // A CG that cannot be found is refused when it is added and leaves no record, which is why the
    // table below ends with the copy before it.
    EXPECT_FALSE(sprite->AddCGPartCopy("nothing", 1, 2, 10, 11, 3, 4, 5, 6, 2));
    EXPECT_FALSE(sprite->HasSprite());
    struct SExpected {
        int command;
        SConstructionDestination destination;
        SConstructionColor color1;
        SConstructionColor color2;
    };
    // What is stored differs from what was passed. The fills and the gradation lose their (5, 5),
    // the rectangle and the line keep their points, the first alpha map keeps only y and the
    // second only x. The blend fill's 100 and the line's 8 are stored as 255, while the fill with
    // alpha keeps its 100.
    const std::vector<SExpected> expected = {
        {0, {0, 0, 0, 0, 50, 200}, {}, {}},
        {3, {0, 0, 0, 0, 10, 10}, {255, 0, 0, 0}, {}},
        {4, {0, 0, 0, 0, 10, 10}, {1, 2, 3, 255}, {}},
        {6, {0, 0, 0, 0, 10, 10}, {1, 2, 3, 100}, {}},
        {9, {0, 0, 0, 0, 10, 10}, {1, 2, 3, 0}, {4, 5, 6, 0}},
        {10, {5, 6, 0, 0, 10, 11}, {1, 2, 3, 0}, {}},
        {18, {1, 2, 3, 4, 0, 0}, {5, 6, 7, 255}, {}},
        {25, {0, 6, 0, 0, 10, 11}, {0, 0, 0, 12}, {0, 0, 0, 13}},
        {26, {5, 0, 0, 0, 10, 11}, {0, 0, 0, 12}, {0, 0, 0, 13}},
        {12, {0, 0, 0, 0, 10, 11}, {}, {}},
    };
    ASSERT_EQ(sprite->GetProgram().GetCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        SCOPED_TRACE(i);
        const CConstructionProcess record = sprite->GetProcess(i);
        EXPECT_EQ(record.command, expected[i].command);
        EXPECT_EQ(record.destination, expected[i].destination);
        EXPECT_EQ(record.color1, expected[i].color1);
        EXPECT_EQ(record.color2, expected[i].color2);
    }
    const CConstructionProcess part = sprite->GetProcess(9);
    // The source is stored from (0, 0) with the destination's size, not as the 3, 4, 5, 6 passed
    // in, and the interpolation of 2 becomes 1.
    EXPECT_EQ(part.source, (SConstructionRect{0, 0, 10, 11}));
    EXPECT_EQ(part.interpolation, 1);
    EXPECT_EQ(part.cgName, "cg");
    // An index out of range, below or above, gives a record with no command.
    EXPECT_EQ(sprite->GetProcess(-1).command, -1);
    EXPECT_EQ(sprite->GetProcess(10).command, -1);

    // A CG that is nowhere leaves the program empty.
    EXPECT_FALSE(sprite->CreateCGSurface("nothing"));
    EXPECT_EQ(sprite->GetProgram().GetCount(), 0);
    EXPECT_TRUE(sprite->CreateCGSurface("cg"));
    EXPECT_EQ(sprite->GetProcess(0).command, 2);
    EXPECT_TRUE(sprite->CreatePixelOnlySurface(3, 4));
    // Each creating call starts the program over, so the earlier CG record is gone and the count
    // is 1, not 2.
    EXPECT_EQ(sprite->GetProgram().GetCount(), 1);
    EXPECT_EQ(sprite->GetProcess(0).command, 1);
    sprite->Release();
}

TEST_F(ConstructionSprite, BuildsShowTheAreaOfThePicture)
{
    auto* sprite = new CConstructionSprite(&m_maker);
    // Building an empty program counts as success but makes no picture.
    EXPECT_TRUE(sprite->Build());
    EXPECT_FALSE(sprite->HasSprite());
    sprite->CreateSurface(50, 200);
    ASSERT_TRUE(sprite->Build());
    EXPECT_EQ(sprite->GetWidth(), 50);
    EXPECT_EQ(sprite->GetHeight(), 200);
    // The same program built again shows the maker's same picture: the
    // engine sprite (and the texture made of it) stays, the sprite changed.
    const ririduri::CSprite* built = sprite->GetSpriteSurface().GetSprite();
    // Clears the flag first, so that what is read afterwards can only come from the build below.
    sprite->ClearChanged();
    ASSERT_TRUE(sprite->Build());
    EXPECT_EQ(sprite->GetSpriteSurface().GetSprite(), built);
    EXPECT_TRUE(sprite->IsChanged());
    // The area is cut to the 50 x 200 picture: from x = 10 only 40 of the 100 columns are left,
    // while the 100 rows fit.
    sprite->SetSurfaceArea(10, 10, 100, 100);
    EXPECT_EQ(sprite->GetWidth(), 40);
    EXPECT_EQ(sprite->GetHeight(), 100);
    sprite->ClearChanged();
    // A negative width is refused as a whole: the old area stays and the sprite does not count as
    // changed.
    sprite->SetSurfaceArea(0, 0, -1, 10);
    EXPECT_FALSE(sprite->IsChanged());
    EXPECT_EQ(sprite->GetArea(), common::CRect(10, 10, 100, 100));

    // An empty program keeps the picture; a failing one shows what it drew.
    const ririduri::CSprite* shown = sprite->GetSpriteSurface().GetSprite();
    sprite->ClearProcesses();
    EXPECT_TRUE(sprite->Build());
    EXPECT_EQ(sprite->GetSpriteSurface().GetSprite(), shown);
    sprite->CreateSurface(8, 8);
    // A fill of zero width makes the program fail after the 8 x 8 surface has been created, so
    // there is still something to show.
    sprite->AddFill(0, 0, 0, 8, 1, 2, 3);
    // The build runs inside Logged so that its error output is captured and does not end up in the
    // test's own.
    Logged([&] { EXPECT_FALSE(sprite->Build()); });
    EXPECT_TRUE(sprite->HasSprite());
    // An area of all zeros stands for the whole picture.
    sprite->SetSurfaceArea(0, 0, 0, 0);
    EXPECT_EQ(sprite->GetWidth(), 8);

    // On the worker the sprite shows nothing until the picture is there.
    std::atomic<bool> started{false}, go{false};
    // Keeps the worker occupied, so the state between queueing and finishing can be looked at
    // without a race.
    HoldWorker(m_maker, started, go);
    sprite->CreateSurface(6, 7);
    ASSERT_TRUE(sprite->BuildOnWorker());
    EXPECT_TRUE(sprite->HasSprite());
    EXPECT_EQ(sprite->GetWidth(), 0);
    go = true;
    m_maker.GetWorker().WaitAll();
    EXPECT_EQ(sprite->GetWidth(), 6);
    EXPECT_EQ(sprite->GetHeight(), 7);
    sprite->Release();

    // Without a maker, both ways of building fail and report it by their result.
    auto* orphan = new CConstructionSprite(nullptr);
    orphan->CreateSurface(2, 2);
    EXPECT_FALSE(orphan->Build());
    EXPECT_FALSE(orphan->BuildOnWorker());
    orphan->Release();
}

TEST_F(ConstructionSprite, AHitTestPlacesThePictureByTheBlenderItIsGiven)
{
    auto* sprite = new CConstructionSprite(&m_maker);
    sprite->CreateSurface(40, 20);
    ASSERT_TRUE(sprite->Build());
    CPartsModelBlender here = spritetest::PartBlenderAt(100.0f, 50.0f);
    // Each blender gets a stamp of its own, which lets a sprite tell one placement from another.
    here.SetStamp(CPartsModelBlender::NewStamp());
    CPartsModelBlender there = spritetest::PartBlenderAt(300.0f, 50.0f);
    there.SetStamp(CPartsModelBlender::NewStamp());
    // As the part's update gives it: a copy that carries the part's stamp.
    CPartsModelBlender given = here;
    given.SetStamp(here.GetStamp());
    sprite->ApplyBlender(given);
    // The 40 x 20 picture covers x from 100 to 140 and y from 50 to 70 here, or x from 300 to 340
    // under the other blender. The two do not overlap, so a hit shows which placement was used.
    EXPECT_TRUE(sprite->HitTest(110.5f, 60.5f, here, false));
    EXPECT_FALSE(sprite->HitTest(310.5f, 60.5f, here, false));
    // Another blender (a part moved while its updates are locked) places it
    // for the test, and the update's own places it back.
    EXPECT_TRUE(sprite->HitTest(310.5f, 60.5f, there, false));
    EXPECT_FALSE(sprite->HitTest(110.5f, 60.5f, there, false));
    EXPECT_TRUE(sprite->HitTest(110.5f, 60.5f, here, false));
    EXPECT_FALSE(sprite->HitTest(310.5f, 60.5f, here, false));
    sprite->Release();
}

TEST_F(ConstructionSprite, RecordsAndEXTextReadBackTheProgramAndArea)
{
    auto* sprite = new CConstructionSprite(&m_maker);
    sprite->CreateSurface(30, 20);
    sprite->AddGradation(0, 0, 30, 20, 0, 0, 0, 255, 255, 255);
    CConstructionProcess text;
    text.SetWriteText(1, 2, "A\"\n", textsurface::CTextSurfaceProperty(0, 12, 1, 2, 3, 0.5f, 1.0f, 4, 5, 6), 1, 2);
    // An alpha other than 255, set to show that the saved bytes drop it: it comes back as 255
    // below.
    text.font.color.a = 7;
    sprite->AddProcess(text);
    CConstructionProcess blur;
    blur.command = kCommandBlurY;
    blur.destination = {1, 2, 0, 0, 5, 6};
    blur.blur = 2;
    blur.whole = true;
    sprite->AddProcess(blur);
    sprite->AddProcess(CGRecord(kCommandCGPartScaledCopy, "cg", {1, 2, 3, 4}, 5, 6, 7, 8, 2));
    CConstructionProcess unknown;
    unknown.command = 35;
    // A value that should be lost in the bytes but kept in the EX text.
    unknown.destination.width = 99;
    sprite->AddProcess(unknown);
    sprite->SetSurfaceArea(1, 2, 3, 4);
    // The unknown command does not make the build fail.
    ASSERT_TRUE(sprite->Build());
    const std::vector<std::uint8_t> bytes = Saved(*sprite);
    // The unknown command is its number alone, just before the area.
    ASSERT_GE(bytes.size(), 20u);
    // The last 16 bytes are the area's four integers, and the four before them are 35 with its
    // lowest byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 20, bytes.end() - 16), (std::vector<std::uint8_t>{35, 0, 0, 0}));

    auto* loaded = new CConstructionSprite(&m_maker);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded->Load(40, reader, false));
    EXPECT_EQ(loaded->GetProgram().GetCount(), 6);
    // An unknown number is not kept on loading: the record becomes one without a command, and its
    // fields stay at their defaults.
    EXPECT_EQ(loaded->GetProcess(5).command, -1);
    EXPECT_EQ(loaded->GetProcess(5).destination.width, 0);
    EXPECT_EQ(loaded->GetProcess(2).font.color, (SColor{1, 2, 3, 255}));
    EXPECT_EQ(loaded->GetProcess(2).font.edgeColor, (SColor{4, 5, 6, 255}));
    EXPECT_EQ(loaded->GetProcess(2).text, "A\"\n");
    EXPECT_EQ(loaded->GetProcess(3), blur);
    EXPECT_EQ(loaded->GetArea(), common::CRect(1, 2, 3, 4));
    EXPECT_EQ(loaded->GetWidth(), 3);
    // Saved again, the unknown record is the no-command record.
    std::vector<std::uint8_t> again = bytes;
    // A command of -1 is four bytes of 0xff. Everything else, the dropped font alpha included,
    // must come out the same as before.
    std::fill(again.end() - 20, again.end() - 16, std::uint8_t(0xff));
    EXPECT_EQ(Saved(*loaded), again);
    loaded->Release();

    // A short image keeps the records read before it ended.
    auto* cut = new CConstructionSprite(&m_maker);
    fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + 60);
    EXPECT_FALSE(cut->Load(40, shortReader, false));
    EXPECT_EQ(cut->GetProgram().GetCount(), 2);
    // A count far beyond the bytes sizes nothing.
    std::vector<std::uint8_t> lying = bytes;
    // Sets the highest byte of the count, turning 6 into 2130706438. Loading has to fail on the
    // missing bytes and must not reserve room for that many records first.
    lying[3] = 0x7f;
    fileimage::CFileImageAnalyser lyingReader(lying.data(), lying.data() + lying.size());
    EXPECT_FALSE(cut->Load(40, lyingReader, false));
    cut->Release();

    std::vector<std::string> lines;
    sprite->DumpEX(lines);
    EXPECT_EQ(lines[0], "\x8e\xe8\x8f\x87\x83\x8a\x83\x58\x83\x67");
    // The literal is split because a hex escape takes in every hex digit after it and would
    // swallow the 1.
    EXPECT_EQ(lines[1], "*\t\x8e\xe8\x8f\x87" "1");
    EXPECT_EQ(lines[2], "*\t*\t\x83\x52\x83\x7d\x83\x93\x83\x68 = 0");
    std::string text2 = "part\r\n";
    // Moves every line one level down, so the dump becomes the content of the node "part".
    for (const std::string& line : lines)
        text2 += "*\t" + line + "\r\n";
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text2.data()), int(text2.size()));
    ASSERT_NE(ex, nullptr);
    auto* read = new CConstructionSprite(&m_maker);
    EXPECT_TRUE(read->ReadEX(0, ex->GetTree("part"), false));
    ex->Release();
    // EX text keeps every field, the unknown command's too.
    ASSERT_EQ(read->GetProgram().GetCount(), 6);
    EXPECT_EQ(read->GetProcess(5).command, 35);
    EXPECT_EQ(read->GetProcess(3), blur);
    EXPECT_EQ(read->GetArea(), common::CRect(1, 2, 3, 4));
    // No build is called here: reading the EX text has already produced the picture.
    EXPECT_TRUE(read->HasSprite());
    // The bytes match the first save because 35 was kept this time and is again written as its
    // number alone.
    EXPECT_EQ(Saved(*read), bytes);
    read->Release();
    sprite->Release();
}

} // namespace
