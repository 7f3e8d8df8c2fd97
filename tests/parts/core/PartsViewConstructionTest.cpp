// The construction operations of a plain part's view: they make the state's
// sprite a construction sprite, append to its program by the sprite's own
// rules, and show the built picture in a frame, also after the part was
// saved and loaded.
#include "graphics/surfacefactory/Surface.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/AddConstructionPartsProcess.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsStateImage.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "tests/parts/sprites/construction/ConstructionFixture.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

using partstest::SolidPicture;
using partsengine::CConstructionProcess;
using partsengine::CConstructionSprite;
using partsengine::CGUIPartsView;
using testsupport::CPartsFrameFixture;

// The one CG every test here can name is "red", 40 by 30 pixels. The flag picks whether the
// fixture draws with OpenGL: the tests that only look at programs and surfaces pass false, the one
// that compares pixels passes true.
CPartsFrameFixture::SOptions Options(bool gl)
{
    CPartsFrameFixture::SOptions options;
    options.gl = gl;
    options.cgs = {{"red", SolidPicture(40, 30, 250, 0, 0)}};
    return options;
}

// Null means either no sprite in that state or a sprite of another kind, so the cast runs only
// after the type is checked. The pointer is borrowed from the view's parts.
CConstructionSprite* Construction(CGUIPartsView* view, int state)
{
    partsengine::CSprite* sprite = view->GetLLParts().GetSprite(state);
    return sprite && sprite->GetType() == partsengine::kSpriteConstruction ? static_cast<CConstructionSprite*>(sprite)
                                                                             : nullptr;
}

// The program of a state as "command dx,dy,dw,dh r,g,b,a" lines.
std::vector<std::string> Program(CGUIPartsView* view, int state)
{
    std::vector<std::string> lines;
    CConstructionSprite* sprite = Construction(view, state);
    // A wrong sprite kind becomes a readable mismatch in the caller's comparison instead of a null
    // access.
    if (!sprite)
        return {"not a construction sprite"};
    for (int i = 0; i < sprite->GetProgram().GetCount(); ++i) {
        CConstructionProcess p;
        // The records are read through the view rather than from the sprite, so each listing also
        // exercises the view's accessor for every valid index.
        EXPECT_TRUE(view->GetConstructionProcess(i, p, state));
        const auto& d = p.destination;
        const auto& c = p.color1;
        // Only the command, destination and first colour are listed: a 10 by 8 fill in 1, 2, 3
        // gives "3 0,0,10,8 1,2,3,0". Source, CG name, font and text are left out and need checks
        // of their own.
        lines.push_back(std::to_string(p.command) + " " + std::to_string(d.x) + "," + std::to_string(d.y) + "," +
                        std::to_string(d.width) + "," + std::to_string(d.height) + " " + std::to_string(c.red) + "," +
                        std::to_string(c.green) + "," + std::to_string(c.blue) + "," + std::to_string(c.alpha));
    }
    return lines;
}

// A painter as the widgets' plain looks have: it records its call and
// draws a frame on the state's construction sprite.
class CRecordingPainter final : public partsengine::IAddConstructionPartsProcess {
public:
    void AddProcesses(partsengine::CLLParts& parts, int width, int height, int state) override
    {
        calls.push_back(std::to_string(width) + "x" + std::to_string(height) + " state " + std::to_string(state));
        // Asking for the construction type here is what turns the state's sprite into one; the
        // view does not have to prepare it before calling the painter.
        auto* sprite = static_cast<CConstructionSprite*>(parts.SetSpriteType(partsengine::kSpriteConstruction, state));
        sprite->AddRectangle(0, 0, width, height, 1, 2, 3);
    }
    bool IsChanged() override { return false; }
    std::vector<std::string> calls;
};

TEST(PartsViewConstruction, TheRowsMakeTheStateAConstructionSpriteAndAppendByItsRules)
{
    CPartsFrameFixture frame(Options(false));
    ASSERT_TRUE(frame.IsStarted());
    CGUIPartsView* view = frame.Engine().GetMainScene().GetComponent(10)->EnsurePartsView();
    // State 2 gets a CG first, so that the create below has a sprite of another kind to replace.
    ASSERT_TRUE(view->SetCG("red", 0, 2));
    CConstructionSprite* before = nullptr;

    // A create on state 2 replaces its CG sprite and leaves state 1 alone.
    EXPECT_TRUE(view->CreateConstructionSurface(30, 20, 2));
    EXPECT_EQ(view->GetKind(2), 24);
    EXPECT_EQ(view->GetKind(1), 17);
    // The create is itself the first record of the program, command 1 with the surface's size as
    // its destination.
    EXPECT_EQ(Program(view, 2), (std::vector<std::string>{"1 0,0,30,20 0,0,0,0"}));

    // The fills and the CG copy work on state 1, from (0, 0); the blend
    // fill is always at the full rate.
    EXPECT_TRUE(view->CreateConstructionSurface(48, 32, 1));
    // Taken after the create, since that call may replace the state's sprite. The pointer is
    // compared again once all the appends are done.
    before = Construction(view, 1);
    EXPECT_TRUE(view->AddConstructionFill(10, 8, 1, 2, 3));
    // The last argument, 100, does not reach the program: the expected record below carries an
    // alpha of 255.
    EXPECT_TRUE(view->AddConstructionBlendFill(6, 4, 7, 8, 9, 100));
    // Both the destination and the source of the record come out as 0, 0, 16, 12; the 40 and 30
    // show up in neither rectangle.
    EXPECT_TRUE(view->AddConstructionCGCopy("red", 40, 30, 16, 12));
    EXPECT_FALSE(view->AddConstructionCGCopy("nowhere", 40, 30, 16, 12)) << "an unknown CG appends nothing";
    // The colour channels and edge values all differ, so a swapped or dropped field would show in
    // the checks of the text record below.
    textsurface::CTextSurfaceProperty font(0, 20, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60);
    EXPECT_TRUE(view->AddConstructionText(5, 6, "ab", font, 2, 3, 1));
    EXPECT_EQ(Construction(view, 1), before) << "an existing construction sprite stays";
    // Five records in call order: create 0, fill 1, blend fill 2, CG copy 3, text 4. The failed
    // copy took no index, which is why the text is read at 4 further down.
    EXPECT_EQ(Program(view, 1), (std::vector<std::string>{"1 0,0,48,32 0,0,0,0", "3 0,0,10,8 1,2,3,0",
                                                          "4 0,0,6,4 7,8,9,255", "12 0,0,16,12 0,0,0,0",
                                                          "7 5,6,0,0 0,0,0,0"}));
    CConstructionProcess copy;
    ASSERT_TRUE(view->GetConstructionProcess(3, copy, 1));
    EXPECT_EQ(copy.cgName, "red");
    EXPECT_EQ((std::vector<int>{copy.source.x, copy.source.y, copy.source.width, copy.source.height,
                                copy.interpolation}),
              (std::vector<int>{0, 0, 16, 12, 1}));
    CConstructionProcess text;
    ASSERT_TRUE(view->GetConstructionProcess(4, text, 1));
    EXPECT_EQ(text.text, "ab");
    EXPECT_EQ((std::vector<int>{text.font.size, text.font.color.r, text.font.edgeColor.b, text.characterSpacing,
                                text.lineSpacing}),
              (std::vector<int>{20, 10, 60, 2, 3}));
    EXPECT_FLOAT_EQ(text.font.edgeWeight, 2.0f);
    // An index outside the program gives a default record.
    CConstructionProcess outside;
    // A value that no default record has, so a call that left the record untouched would fail the
    // comparison. Index 5 is the first one past the five records.
    outside.command = 9;
    ASSERT_TRUE(view->GetConstructionProcess(5, outside, 1));
    EXPECT_EQ(outside, CConstructionProcess());

    // The area: negative values change nothing and still answer true.
    EXPECT_TRUE(view->SetConstructionSurfaceArea(0, 0, 40, -1, 1));
    EXPECT_EQ(before->GetArea(), common::CRect());
    EXPECT_TRUE(view->SetConstructionSurfaceArea(2, 3, 40, 20, 1));
    EXPECT_EQ(before->GetArea(), common::CRect(2, 3, 40, 20));

    // The painter appends to the state it is given; without one nothing
    // happens.
    CRecordingPainter painter;
    EXPECT_TRUE(view->AddPainterProcesses(nullptr, 8, 8, 3));
    // The kind is still that of an untouched state, so a null painter does not even convert the
    // sprite.
    EXPECT_EQ(view->GetKind(3), 17);
    EXPECT_TRUE(view->AddPainterProcesses(&painter, 8, 9, 3));
    // Width and height differ here, so passing them on in the wrong order would be seen, and the
    // single entry shows that the null call recorded nothing.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"8x9 state 3"}));
    // The painter's rectangle is the only record: converting the sprite puts no create command in
    // front of it.
    EXPECT_EQ(Program(view, 3), (std::vector<std::string>{"10 0,0,8,9 1,2,3,0"}));

    // States outside 0 to 3 make nothing.
    for (int state : {-1, 4}) {
        EXPECT_FALSE(view->CreateConstructionSurface(4, 4, state)) << state;
        EXPECT_FALSE(view->AddConstructionText(0, 0, "a", font, 0, 0, state)) << state;
        EXPECT_FALSE(view->SetConstructionSurfaceArea(0, 0, 1, 1, state)) << state;
        EXPECT_FALSE(view->GetConstructionProcess(0, copy, state)) << state;
    }
}

TEST(PartsViewConstruction, APictureBuiltOnTheWorkerLoadsUntilItsJobRan)
{
    CPartsFrameFixture frame(Options(false));
    ASSERT_TRUE(frame.IsStarted());
    partsengine::CGUIEngine& engine = frame.Engine();
    CGUIPartsView* view = engine.GetMainScene().GetComponent(10)->EnsurePartsView();
    EXPECT_FALSE(view->IsPictureLoading(1)) << "an empty CG sprite has no surface";
    EXPECT_TRUE(view->CreateConstructionSurface(8, 6, 1));
    EXPECT_TRUE(view->AddConstructionFill(8, 6, 1, 2, 3));
    EXPECT_EQ(view->GetPictureSurface(), nullptr) << "not built yet";

    std::atomic<bool> started{false}, go{false};
    // The worker is kept busy first, so the build queued next cannot finish before the loading
    // state has been looked at. Without this the checks would race with the worker.
    constructiontest::HoldWorker(engine.GetConstructionSurfaceMaker(), started, go);
    ASSERT_TRUE(Construction(view, 1)->BuildOnWorker());
    EXPECT_TRUE(view->IsPictureLoading(1));
    ASSERT_NE(view->GetPictureSurface(), nullptr);
    // While the job waits, the surface already exists but has no size yet, so callers cannot take
    // a non-null surface as a finished picture.
    EXPECT_EQ(view->GetPictureSurface()->GetWidth(), 0);
    // Must come before the wait, or WaitAll would wait on a job that is never let go.
    go = true;
    engine.GetConstructionSurfaceMaker().GetWorker().WaitAll();
    EXPECT_FALSE(view->IsPictureLoading(1));
    EXPECT_EQ(view->GetPictureSurface()->GetWidth(), 8);
    EXPECT_EQ(view->GetPictureSprite(), Construction(view, 1)->GetSpriteSurface().GetSprite());
    // Rules out that the equality above held only because both sides were null.
    EXPECT_NE(view->GetPictureSprite(), nullptr);
}

// The text surfaces a text command draws with, for one test.
class CTextSurfaces {
public:
    // The start is tried only if the create worked; the test asserts the combined result before it
    // draws any text.
    CTextSurfaces() { started = CreateTextSurfaceManager() && StartTextSurfaceManager(); }
    ~CTextSurfaces() { DestroyTextSurfaceManager(); }
    bool started = false;
};

TEST(PartsViewConstruction, APartBuiltThroughTheViewDrawsItsProgramInAFrameAndAgainAfterASaveAndLoad)
{
    CPartsFrameFixture frame(Options(true));
    if (!frame.IsStarted())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    // Declared after the frame, so the text surfaces are destroyed before the frame is.
    CTextSurfaces text;
    ASSERT_TRUE(text.started);
    partsengine::CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(10);
    CGUIPartsView* view = part->EnsurePartsView();
    ASSERT_TRUE(view->CreateConstructionSurface(48, 32, 1));
    // Later commands paint over earlier ones: the fill covers all 48 by 32 pixels, the red copy
    // its top-left 16 by 12, the green blend fill the top-left 8 by 8 of that, and the letter
    // comes last.
    ASSERT_TRUE(view->AddConstructionFill(48, 32, 30, 60, 90));
    ASSERT_TRUE(view->AddConstructionCGCopy("red", 40, 30, 16, 12));
    ASSERT_TRUE(view->AddConstructionBlendFill(8, 8, 0, 250, 0, 10));
    textsurface::CTextSurfaceProperty font(0, 16, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
    ASSERT_TRUE(view->AddConstructionText(20, 14, "A", font, 0, 0, 1));
    ASSERT_TRUE(Construction(view, 1)->Build());
    // The area leaves the picture's right 8 columns out.
    ASSERT_TRUE(view->SetConstructionSurfaceArea(0, 0, 40, 32, 1));
    EXPECT_EQ(view->GetWidth(1), 40);
    part->SetPos(30, 40);
    frame.Update(16);
    testsupport::CTestSurface shot(128, 96);
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    testsupport::SaveSurfacePng(&shot, "parts-view-construction");

    // Takes a position within the part's picture and adds the part's own position: (2, 2) reads
    // the frame's pixel (32, 42). Alpha is left out.
    const auto rgb = [&](int x, int y) {
        const std::uint8_t* p = shot.GetPixelAddress(30 + x, 40 + y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(2, 2), (std::vector<int>{0, 250, 0})) << "the blend fill at the full rate";
    EXPECT_EQ(rgb(12, 4), (std::vector<int>{250, 0, 0})) << "the CG's top-left corner";
    // Below the green square, which ends at row 8, but still inside the red copy, which ends at
    // row 12.
    EXPECT_EQ(rgb(4, 10), (std::vector<int>{250, 0, 0}));
    EXPECT_EQ(rgb(17, 4), (std::vector<int>{30, 60, 90})) << "the fill";
    // Column 44 lies inside the 48 wide picture but past the area's 40 columns, so the black
    // background shows instead of the fill.
    EXPECT_EQ(rgb(44, 4), (std::vector<int>{0, 0, 0})) << "outside the area";
    // Red and blue must both exceed 200, which neither the fill (30, 60, 90), the red copy nor the
    // green square does, so only the letter's pixels count.
    int lit = 0;
    for (int y = 14; y < 32; ++y)
        for (int x = 20; x < 40; ++x)
            lit += rgb(x, y)[0] > 200 && rgb(x, y)[2] > 200 ? 1 : 0;
    EXPECT_GT(lit, 10) << "the letter is written in white";
    int litElsewhere = 0;
    for (int y = 14; y < 32; ++y)
        for (int x = 0; x < 20; ++x)
            litElsewhere += rgb(x, y)[0] > 200 && rgb(x, y)[2] > 200 ? 1 : 0;
    EXPECT_EQ(litElsewhere, 0);

    // Saved as the single-part image, deleted and loaded back: the part
    // builds its program again and the frame is the same.
    partsengine::CGUIComponentList& list = frame.Engine().GetMainScene().GetStack().GetList();
    // The machine is here for its page table, which holds the array the part is saved into, so it
    // has to live until the load is done.
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    tarnvm::CArrayPage& array =
        *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    ASSERT_TRUE(partsengine::SaveScenePart(list, 10, &array));
    // The part and view pointers from above are not used after this; the loaded part is looked up
    // again by its number.
    ASSERT_TRUE(list.DeleteComponent(10));
    frame.Update(16);
    testsupport::CTestSurface empty(128, 96);
    ASSERT_TRUE(frame.Draw(empty, 0xFF000000));
    // The pixel that was green in the first frame. If the old part were still drawn, the
    // comparison after the load would prove nothing.
    EXPECT_EQ(std::vector<int>(empty.GetPixelAddress(32, 42), empty.GetPixelAddress(32, 42) + 3),
              (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(partsengine::LoadScenePart(list, &array, 10));
    // The width of 40 rather than 48 shows that the area was saved along with the program.
    EXPECT_EQ(list.FindComponent(10)->GetView()->GetWidth(1), 40);
    frame.Update(16);
    testsupport::CTestSurface loaded(128, 96);
    ASSERT_TRUE(frame.Draw(loaded, 0xFF000000));
    testsupport::SaveSurfacePng(&loaded, "parts-view-construction-loaded");
    // The whole frame is compared, not just the part's rectangle, so a part loaded at another
    // position would differ too. Only the three colour bytes count.
    int differing = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            differing += std::memcmp(loaded.GetPixelAddress(x, y), shot.GetPixelAddress(x, y), 3) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

} // namespace
