// A game's screen saved and restored the way a game does it: a script saves
// the parts state into one of its int arrays, its resume image goes to the
// save folder, a new machine reads the resume image back and loads the array
// into a fresh parts engine. The restored screen saves to the same bytes
// and draws the same frame, pixel for pixel, on the GL device.
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/sprites/3DLayerSprite.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "tests/parts/sprites/Fake3DEngine.h"
#include "tests/support/FakeSaveData.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/JaffaVM.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using partsengine::CGUIComponent;
using partsengine::CGUIEngine;
using testsupport::CPartsFrameFixture;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

CPartsFrameFixture::SOptions Options()
{
    std::vector<std::tuple<std::string, int, int>> cgs = {
        {"bg", 40, 30}, {"loop1", 8, 8}, {"loop2", 8, 8}, {"gauge", 30, 6}};
    for (int glyph = 0; glyph < partsengine::CNumeralSprite::kGlyphCount; ++glyph)
        cgs.emplace_back("num" + std::to_string(glyph), 6, 8);
    CPartsFrameFixture::SOptions options = CPartsFrameFixture::WithPatterns(cgs);
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    return options;
}

// On the first run the script saves the parts state into its array and its
// resume image into "state.rsm"; a machine that finds that file resumes
// from it after the save and loads the array back.
std::string Program()
{
    testsupport::SScriptProgram program;
    program.code = R"(
        main:
            S_PUSH "state.rsm" CALLHLL "system" "ExistsResume" void
            JUMP_IF_ZERO fresh
            S_PUSH "key" S_PUSH "state.rsm" CALLHLL "system" "ResumeLoad" void
            POP
        fresh:
            PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF CALLHLL "PartsEngine" "SavePartsState" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 S_PUSH "key" S_PUSH "state.rsm" PUSHGLOBALPAGE PUSH 4
            CALLHLL "system" "ResumeSave" void ASSIGN
            JUMP_IF_ZERO resumed
            CALLHLL "system" "Peek" void
        resumed:
            PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 0 REF CALLHLL "PartsEngine" "LoadPartsState" void ASSIGN POP
            CALLHLL "system" "Peek" void
    )";
    program.libraries = R"("system", "PartsEngine")";
    program.tables = "globals { array<int> state, bool saved, bool loaded, int returned, int result }";
    return testsupport::ScriptProgram(program);
}

template <class Sprite>
Sprite* StateSprite(CGUIComponent* part, int type, int state = 1)
{
    return static_cast<Sprite*>(part->EnsurePartsView()->EnsureSprite(type, state));
}

// Every sprite kind built in parts of two stacked layers, a tree among
// them, a queued click and a held-back cursor entry, and numbers handed to
// the script.
void BuildScreen(CGUIEngine& engine)
{
    partsengine::CGUIScene& scene = engine.GetMainScene();
    const auto place = [&](int number, float x, float y) {
        CGUIComponent* part = scene.GetComponent(number);
        part->SetPos(x, y);
        return part;
    };
    ASSERT_TRUE(place(10, 4, 4)->EnsurePartsView()->SetCG("bg", 0, 1));
    ASSERT_TRUE(StateSprite<partsengine::CLoopCGSprite>(place(11, 46, 0), 18)->SetCGSequence("loop%d", 1, 2, 100));
    ASSERT_TRUE(scene.GetComponent(10)->GetTreeUnit().InsertChild(0, 11));
    auto* text = StateSprite<partsengine::CTextSprite>(place(12, 4, 40), 19);
    text->SetCharacterTime(0);
    text->SetText("AB");
    for (const auto& [number, type, x] : {std::tuple{13, 20, 60.0f}, std::tuple{14, 21, 100.0f}}) {
        auto* gauge = StateSprite<partsengine::CGaugeSprite>(place(number, x, 40), type);
        ASSERT_TRUE(gauge->SetCG("gauge"));
        gauge->SetFraction(1, float(number - 11));
    }
    auto* numeral = StateSprite<partsengine::CNumeralSprite>(place(15, 4, 70), 22);
    ASSERT_TRUE(numeral->SetCG("num%d"));
    numeral->SetComma(true);
    numeral->SetValue(-1234);
    StateSprite<partsengine::CRectangleDetectionSprite>(place(16, 0, 0), 23)->SetRectangle(20, 10);
    auto* construction = StateSprite<partsengine::CConstructionSprite>(place(17, 80, 70), 24);
    construction->CreateSurface(24, 12);
    construction->AddFill(0, 0, 12, 12, 250, 20, 10);
    construction->AddGradation(12, 0, 12, 12, 0, 0, 0, 0, 240, 0);
    ASSERT_TRUE(construction->Build());
    ASSERT_TRUE(StateSprite<partsengine::CCGDetectionSprite>(place(18, 120, 4), 25)->SetCG("bg"));
    ASSERT_TRUE(StateSprite<partsengine::C3DLayerSprite>(place(19, 0, 0), 27)->CreatePlugin());

    partsengine::CGUIControllerStack& stack = scene.GetStack();
    common::CIDManager& own = stack.GetList().GetNumberAllocator();
    const int auxiliary = own.Allocate();
    const int root = own.Allocate();
    stack.InsertController(auxiliary, root, -1);
    ASSERT_TRUE(place(30, 120, 90)->EnsurePartsView()->SetCG("loop2", 0, 1));
    scene.GetMessages().OnEvent(scene.GetComponent(10), partsengine::SMouseClickEventArgs(3, 4, 1));
    scene.GetMessages().OnEvent(scene.GetComponent(30), partsengine::SMouseEnterEventArgs(7, 8));
    engine.GetScriptNumbers().Allocate();
    engine.GetScriptNumbers().Allocate();
}

// The engine's frame drawn and read back, kept as a PNG.
Bytes DrawFrame(CPartsFrameFixture& frame, const std::string& name)
{
    frame.Update(16);
    testsupport::CTestSurface shot(kWidth, kHeight);
    EXPECT_TRUE(frame.Draw(shot, 0xFF203040));
    testsupport::SaveSurfacePng(&shot, name);
    const std::uint8_t* pixels = shot.GetPixelAddress(0, 0);
    return Bytes(pixels, pixels + std::size_t(shot.GetPitch()) * kHeight);
}

// A test double of the 3-D engine serving the frame's engine; the screen's
// parts, and the drawn view that holds their plug-ins, go before it does
// (as at the end of a run).
struct SThreeD {
    explicit SThreeD(CGUIEngine& engine) : engine(engine) {}
    ~SThreeD() { engine.Reset(); }
    CGUIEngine& engine;
    spritetest::CFake3DEngine engine3d{engine.GetDrawD3DPluginManager()};
};

class PartsStateRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(partsengine::RegisterHLLLibrary());
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
    }
    void TearDown() override
    {
        DestroyTextSurfaceManager();
        hllbinder::RegisterHLLLibrary("PartsEngine", nullptr);
        saveData->Release();
    }

    // A machine over the program on the shared save folder; it lives inside
    // a frame's components, whose engine its script calls, and its game
    // folder holds their CG archive.
    std::unique_ptr<testsupport::CScriptMachine> Machine(const CPartsFrameFixture& frame)
    {
        saveData->AddRef();
        auto machine = std::make_unique<testsupport::CScriptMachine>(Program(), saveData);
        machine->Folder().WriteHostFile("CG.obk", frame.Folder().ReadHostFile("CG.obk"));
        // One main window: the layers fit their auxiliary parts to its view.
        machine->MainSystem().viewWidth = kWidth;
        machine->MainSystem().viewHeight = kHeight;
        return machine;
    }

    testsupport::CFakeSaveData* saveData = new testsupport::CFakeSaveData;
};

TEST_F(PartsStateRoundTrip, AScreenSavedByAScriptComesBackInAFreshEngineAsItWas)
{
    Bytes saved;
    Bytes before;
    {
        CPartsFrameFixture frame(Options());
        if (!frame.IsStarted())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        SThreeD threeD(frame.Engine());
        BuildScreen(frame.Engine());
        saved = partsengine::MakePartsStateImage(frame.Engine(), false);
        ASSERT_FALSE(saved.empty());
        {
            auto machine = Machine(frame);
            machine->RunToPump();
            ASSERT_TRUE(machine->Reports().empty()) << machine->Reports()[0];
            EXPECT_EQ(machine->Global(1), 1) << "saved";
            EXPECT_EQ(machine->Global(2), 0) << "not loaded in the first run";
            Bytes held;
            ASSERT_TRUE(partsengine::DecompressPartsImage(
                machine->VM().GetPageTable().GetArrayPage(machine->Global(0)), held));
            EXPECT_EQ(held, saved);
        }
        ASSERT_TRUE(saveData->files.contains("state.rsm"));
        before = DrawFrame(frame, "parts-state-saved");
    }

    CPartsFrameFixture frame(Options());
    ASSERT_TRUE(frame.IsStarted());
    SThreeD threeD(frame.Engine());
    {
        auto machine = Machine(frame);
        machine->RunToPump();
        ASSERT_TRUE(machine->Reports().empty()) << machine->Reports()[0];
        EXPECT_EQ(machine->Global(2), 1) << "loaded after the resume";
    }
    EXPECT_EQ(partsengine::MakePartsStateImage(frame.Engine(), false), saved);
    const Bytes after = DrawFrame(frame, "parts-state-restored");
    EXPECT_TRUE(after == before) << "the restored frame differs; see the frames parts-state-*";
}

} // namespace
