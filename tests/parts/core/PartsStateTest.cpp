// The parts state of a whole engine: the main scene's layers, parts,
// messages and the script's numbers saved into an image and read back, the
// filtered image into the system scene, and damaged images refused whole.
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/ComponentList3DLayers.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/sprites/3DLayerSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "foundation/usernotice/UserNotice.h"
#include "tests/parts/core/ModelRecords.h"
#include "tests/parts/sprites/Fake3DEngine.h"
#include "tests/support/FakePageMachine.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestSurface.h"
#include "tests/images/ImageFixture.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using partsengine::CGUIComponent;
using partsengine::CGUIEngine;
using testsupport::CPartsFrameFixture;

class PartsState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.IsStarted());
        usernotice::SetNoBoxes(true);
    }
    void TearDown() override { usernotice::SetNoBoxes(false); }

    CGUIEngine& Engine() { return frame.Engine(); }
    CGUIComponent* Part(int number) { return Engine().GetMainScene().GetComponent(number); }
    partsengine::CGUIControllerStack& Stack() { return Engine().GetMainScene().GetStack(); }
    Bytes Dump() { return partsengine::MakePartsStateImage(Engine(), false); }
    tarnvm::CArrayPage& NewArray()
    {
        return *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    }
    tarnvm::CArrayPage& Compressed(const Bytes& image)
    {
        tarnvm::CArrayPage& array = NewArray();
        EXPECT_TRUE(partsengine::CompressPartsImage(image, &array));
        return array;
    }
    bool Load(const Bytes& image) { return partsengine::LoadPartsState(Engine(), &Compressed(image)); }
    // An empty CG sprite's record, as a plain part writes it.
    Bytes EmptyCGRecord()
    {
        fileimage::CFileImageMaker cg;
        cg.WriteInt32(17);
        EXPECT_TRUE(Part(8)->GetPartsView()->GetLLParts().GetSprite(0)->Save(cg));
        return cg.GetImage();
    }

    // Two stacked layers over the base one: in the first a tree 10 > 11 >
    // 12 (CG, numeral, rectangle), part 20 beside it; in the second, the
    // current one, part 30. A click and a held-back cursor entry are
    // queued, and the script holds numbers 1 and 3.
    void BuildScene()
    {
        ASSERT_TRUE(Part(10)->EnsurePartsView()->SetCG("a", 0, 1));
        Part(10)->SetPos(5, 6);
        auto* numeral = static_cast<partsengine::CNumeralSprite*>(Part(11)->EnsurePartsView()->EnsureSprite(22, 1));
        numeral->SetValue(-42);
        static_cast<partsengine::CRectangleDetectionSprite*>(Part(12)->EnsurePartsView()->EnsureSprite(23, 2))
            ->SetRectangle(40, 30);
        ASSERT_TRUE(Part(10)->GetTreeUnit().InsertChild(0, 11));
        ASSERT_TRUE(Part(11)->GetTreeUnit().InsertChild(0, 12));
        Part(20)->EditModel().userValue = 77;
        common::CIDManager& own = Stack().GetList().GetNumberAllocator();
        const int auxiliary = own.Allocate();
        const int root = own.Allocate();
        Stack().InsertController(auxiliary, root, -1);
        Part(30)->EditModel().SetZ(4);
        Stack().SetStackText("click");
        partsengine::CGUIMessageList& messages = Engine().GetMainScene().GetMessages();
        messages.OnEvent(Part(20), partsengine::SMouseClickEventArgs(3, 4, 1));
        messages.OnEvent(Part(30), partsengine::SMouseEnterEventArgs(7, 8));
        common::CIDManager& numbers = Engine().GetScriptNumbers();
        numbers.Allocate();
        numbers.Allocate();
        numbers.Allocate();
        numbers.Free(2);
    }

    CPartsFrameFixture frame{CPartsFrameFixture::WithPatterns({{"a", 8, 8}})};
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
};

TEST_F(PartsState, AWholeImageReplacesTheSceneAndSavesAgainToTheSameBytes)
{
    BuildScene();
    // A part of another page and block than the rest keeps its number.
    Part(10250)->EditModel().userValue = 78;
    const Bytes image = Dump();
    ASSERT_FALSE(image.empty());
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(partsengine::SavePartsState(Engine(), &array));
    EXPECT_EQ(*array.GetIntPtr(0), int(image.size()));
    EXPECT_EQ(Engine().GetMainScene().GetMessages().Get(partsengine::CGUIMessageList::EList::Pending).size(), 1u);

    // Everything changes: a part goes, a layer goes, the messages are read,
    // the script takes more numbers.
    Stack().GetList().DeleteComponent(11);
    std::vector<int> values;
    Stack().RemoveControllerAt(values, -1);
    Engine().GetMainScene().GetMessages().RemoveFront();
    Engine().GetScriptNumbers().Allocate();
    ASSERT_NE(Dump(), image);

    ASSERT_TRUE(partsengine::LoadPartsState(Engine(), &array));
    EXPECT_EQ(Dump(), image);
    EXPECT_EQ(Part(12)->GetParent(), Part(11));
    EXPECT_EQ(Part(11)->GetParent(), Part(10));
    EXPECT_EQ(Part(10)->FindLayerRoot(), Stack().GetController(0)->GetRoot());
    EXPECT_EQ(Part(30)->FindLayerRoot(), Stack().GetController(1)->GetRoot());
    EXPECT_EQ(Stack().GetCurrentLayerNumber(), Stack().GetController(1)->GetRootNumber());
    EXPECT_EQ(Part(11)->GetKind(1), 22);
    EXPECT_EQ(Part(12)->GetKind(2), 23);
    EXPECT_EQ(Engine().GetMainScene().GetPartUserValue(20), 77);
    EXPECT_EQ(Engine().GetMainScene().GetPartUserValue(10250), 78);
    EXPECT_EQ(Stack().GetStackText(), "click");
    EXPECT_EQ(Engine().GetMainScene().GetMessages().GetFront()->GetSenderNumber(), 20);
    EXPECT_EQ(Engine().GetScriptNumbers().Allocate(), 2);
    // The list's own numbers come back as they were: the next layer takes
    // the next two.
    const int next = Stack().GetList().GetNumberAllocator().Allocate();
    EXPECT_EQ(next, Stack().GetController(1)->GetRootNumber() + 1);
}

TEST_F(PartsState, TheFilteredImageGoesToTheSystemSceneWithoutThreeDLayersAndUnsavableChains)
{
    BuildScene();
    Part(40)->EnsurePartsView()->EnsureSprite(partsengine::kSprite3DLayer, 1);
    Part(50)->EditModel().savable = false;
    ASSERT_TRUE(Part(50)->GetTreeUnit().InsertChild(0, 51));
    const Bytes main = Dump();
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(partsengine::SavePartsStateFiltered(Engine(), &array));

    // The whole load refuses it (no script numbers), changing nothing.
    EXPECT_FALSE(partsengine::LoadPartsState(Engine(), &array));
    EXPECT_EQ(Dump(), main);

    ASSERT_TRUE(partsengine::LoadPartsStateFiltered(Engine(), &array));
    EXPECT_EQ(Dump(), main);
    const partsengine::CGUIScene& system = Engine().GetSystemScene();
    for (const int number : {10, 11, 12, 20, 30})
        EXPECT_TRUE(system.PartExists(number)) << number;
    for (const int number : {40, 50, 51})
        EXPECT_FALSE(system.PartExists(number)) << number;
    EXPECT_EQ(Engine().FindSystemScenePart(12)->GetParent(), Engine().FindSystemScenePart(11));
}

struct SSceneImage {
    std::vector<int> parts = {5, 1000010000, 1000010001, 1000010002, 1000010003};
    // Auxiliary and root numbers, the base layer first.
    std::vector<std::pair<int, int>> layers = {{1000010001, 1000010000}, {1000010003, 1000010002}};
    int spriteCount = 4;
    int activities = 0;
    int version = 40;
    // The script numbers marked used, as written (a sound image's ascend).
    std::vector<int> usedNumbers;
    // Parts kChainStart on, each listing the next as its child, without
    // sprites; under the top layer's root or hanging nowhere.
    static constexpr int kChainStart = 100;
    int chain = 0;
    bool chainUnderRoot = true;
    bool chainLoops = false;
    // Part 5's place (y 30).
    float partX = 0;
    // Child lists in place of the usual ones (the top layer's root lists 5).
    std::map<int, std::vector<int>> lists;
    // Parent numbers as stored (a load takes the trees from the child lists).
    std::map<int, int> parents;
    // The input depth as stored: above 0, a layer stacked as it loads is
    // unfocused at once.
    int inputDepth = 0;
    // The records by ascending number, as a save writes them (else the
    // chain's come after the layer parts').
    bool ascending = false;
    // Parts read again at once, with these child lists.
    std::map<int, std::vector<int>> readAgain;

    Bytes Write(const Bytes& sprite) const
    {
        fileimage::CFileImageMaker m;
        m.WriteInt32(version);
        m.WriteInt32(inputDepth);
        m.WriteString("");
        m.WriteInt32(0);
        const auto writePart = [&](int number, const std::vector<int>& children, int sprites, float x) {
            m.WriteInt32(1);
            m.WriteInt32(number);
            partsengine::CGUIModel model;
            model.EditChildNumbers() = children;
            if (const auto parent = parents.find(number); parent != parents.end())
                model.parentNumber = parent->second;
            if (x != 0) {
                model.x = x;
                model.y = 30;
            }
            const Bytes record = testsupport::ModelRecordOfVersion(model, version);
            m.WriteBytes(record.data(), int(record.size()));
            m.WriteInt32(16);
            m.WriteBool(true);
            m.WriteInt32(sprites);
            for (int i = 0; i < sprites; ++i)
                m.WriteBytes(sprite.data(), int(sprite.size()));
        };
        struct SRecord {
            int number;
            std::vector<int> children;
            int sprites;
        };
        std::vector<SRecord> records;
        for (const int number : parts) {
            std::vector<int> children;
            if (number == layers.back().second)
                children = chain > 0 && chainUnderRoot ? std::vector<int>{5, kChainStart} : std::vector<int>{5};
            if (const auto listed = lists.find(number); listed != lists.end())
                children = listed->second;
            records.push_back({number, children, spriteCount});
        }
        for (int number = kChainStart; number < kChainStart + chain; ++number) {
            std::vector<int> next{number + 1};
            if (number + 1 == kChainStart + chain)
                next = chainLoops ? std::vector<int>{kChainStart} : std::vector<int>{};
            records.push_back({number, next, 0});
        }
        if (ascending) {
            std::stable_sort(records.begin(), records.end(),
                             [](const SRecord& a, const SRecord& b) { return a.number < b.number; });
        }
        m.WriteInt32(int(records.size() + readAgain.size()));
        for (const SRecord& record : records) {
            writePart(record.number, record.children, record.sprites, record.number == 5 ? partX : 0);
            if (const auto again = readAgain.find(record.number); again != readAgain.end())
                writePart(record.number, again->second, 0, 0);
        }
        m.WriteInt32(0);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (i == 1)
                m.WriteInt32(int(layers.size()) - 1);
            m.WriteInt32(layers[i].first);
            m.WriteInt32(layers[i].second);
            m.WriteBool(false);
            m.WriteBool(false);
            m.WriteInt32(0);
            m.WriteInt32(0);
        }
        if (layers.size() == 1)
            m.WriteInt32(0);
        m.WriteInt32(0);
        m.WriteInt32(0);
        m.WriteInt32(activities);
        if (version >= 40) {
            m.WriteInt32(int(usedNumbers.size()));
            for (const int number : usedNumbers)
                m.WriteInt32(number);
            m.WriteInt32(0);
        }
        return m.GetImage();
    }
};

TEST_F(PartsState, OldVersionsLoadWithoutTheNumbersAndVersion11IsRefused)
{
    // A version-12 image: the models of that age, no numbers at the end.
    const Bytes sprite = EmptyCGRecord();
    ASSERT_TRUE(Load(SSceneImage{}.Write(sprite)));
    const Bytes newest = Dump();
    SSceneImage twelve;
    twelve.version = 12;
    Part(99);
    ASSERT_TRUE(Load(twelve.Write(sprite)));
    EXPECT_EQ(Dump(), newest);

    BuildScene();
    const Bytes image = Dump();
    // The same scene as version 39 wrote it: no script numbers at the end.
    fileimage::CFileImageMaker numbers;
    ASSERT_TRUE(Engine().GetScriptNumbers().Save(numbers));
    Bytes old(image.begin(), image.end() - numbers.GetSize());
    old[0] = 39;
    Engine().GetScriptNumbers().Allocate();
    const Bytes taken = Dump();
    Part(99);
    ASSERT_TRUE(Load(old));
    EXPECT_EQ(Dump(), taken);

    old[0] = 11;
    Part(99);
    const Bytes before = Dump();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(old));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Dump(), before);
}

TEST_F(PartsState, AfterTheRunEndResetNothingIsSaved)
{
    BuildScene();
    tarnvm::CArrayPage& array = NewArray();
    Engine().Reset();
    EXPECT_FALSE(partsengine::SavePartsState(Engine(), &array));
    EXPECT_FALSE(partsengine::SavePartsStateFiltered(Engine(), &array));
    EXPECT_EQ(array.GetCount(), 0);
}

TEST_F(PartsState, DamagedImagesNeverHalfLoad)
{
    const Bytes sprite = EmptyCGRecord();
    ASSERT_TRUE(Load(SSceneImage{}.Write(sprite)));
    EXPECT_EQ(Part(5)->FindLayerRoot()->GetNumber(), 1000010002);

    BuildScene();
    const Bytes before = Dump();
    std::vector<std::pair<const char*, Bytes>> damaged;
    const auto add = [&](const char* what, const SSceneImage& scene) { damaged.emplace_back(what, scene.Write(sprite)); };
    SSceneImage partZero;
    partZero.parts[0] = 0;
    add("part number 0", partZero);
    SSceneImage layerZero;
    layerZero.layers[1].second = 0;
    add("layer root 0", layerZero);
    SSceneImage shared;
    shared.layers[1].first = shared.layers[0].second;
    add("a layer part in two layers", shared);
    SSceneImage five;
    five.spriteCount = 5;
    add("five sprites", five);
    SSceneImage unordered;
    unordered.usedNumbers = {1, 3, 2};
    add("script numbers out of order", unordered);
    const Bytes image = before;
    for (std::size_t cut = 4; cut < image.size(); ++cut)
        damaged.emplace_back("cut", Bytes(image.begin(), image.begin() + std::ptrdiff_t(cut)));
    const std::string refusal = "partsengine: a saved parts state is refused: ";
    for (const auto& [what, bytes] : damaged) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Load(bytes)) << what << " " << bytes.size();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(Dump(), before) << what << " " << bytes.size();
        // One line says why, whichever record failed.
        const std::size_t at = log.find(refusal);
        EXPECT_NE(at, std::string::npos) << what << " " << bytes.size() << "\n" << log;
        EXPECT_EQ(log.find(refusal, at + 1), std::string::npos) << what << " " << bytes.size() << "\n" << log;
    }
}

// A stack makes its top layer when first asked for its current one: saved
// before that (a script's first statement), it loads back as it was, and
// the next part hangs under a new top layer.
TEST_F(PartsState, AStackWithoutStackedLayersLoadsBack)
{
    ASSERT_EQ(Stack().GetController(0), nullptr) << "a fresh stack";
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(partsengine::SavePartsState(Engine(), &array));
    const Bytes saved = Dump();
    BuildScene();
    ASSERT_TRUE(partsengine::LoadPartsState(Engine(), &array));
    EXPECT_EQ(Dump(), saved);
    EXPECT_EQ(Stack().GetController(0), nullptr);
    CGUIComponent* root = Part(5)->FindLayerRoot();
    ASSERT_NE(Stack().GetController(0), nullptr);
    EXPECT_EQ(root, Stack().GetController(0)->GetRoot());
}

TEST_F(PartsState, ChildListsTooDeepOrLoopingAreRefusedWhole)
{
    constexpr int kMax = partsengine::CGUIComponentTreeUnit::kMaxTreeDepth;
    const Bytes sprite = EmptyCGRecord();
    // The deepest chain a layer may hold loads, and a frame walks it: the
    // root's first child is at depth 1, so kMax parts reach kMax.
    SSceneImage deepest;
    deepest.version = 12;
    deepest.chain = kMax;
    ASSERT_TRUE(Load(deepest.Write(sprite)));
    CGUIComponent* last = Part(SSceneImage::kChainStart + kMax - 1);
    EXPECT_EQ(last->FindLayerRoot()->GetNumber(), 1000010002);
    frame.Update(16);

    BuildScene();
    const Bytes before = Dump();
    SSceneImage oneMore = deepest;
    oneMore.chain = kMax + 1;
    // Hanging nowhere, the chain's first part is its own top: one part more
    // reaches one level too deep.
    SSceneImage hanging = deepest;
    hanging.chain = kMax + 2;
    hanging.chainUnderRoot = false;
    SSceneImage looping = deepest;
    looping.chain = 3;
    looping.chainLoops = true;
    // A part read twice has the child list of its last record.
    SSceneImage loopReadAgain = deepest;
    loopReadAgain.chain = 3;
    loopReadAgain.readAgain[SSceneImage::kChainStart + 2] = {SSceneImage::kChainStart};
    SSceneImage loopUndone = looping;
    loopUndone.readAgain[SSceneImage::kChainStart + 2] = {};
    // The records come as a save writes them or in another order.
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending ? "ascending" : "layer parts first");
        for (SSceneImage* scene : {&deepest, &oneMore, &hanging, &looping, &loopReadAgain, &loopUndone})
            scene->ascending = ascending;
        const struct {
            const char* what;
            Bytes image;
        } cases[] = {
            {"one level too deep", oneMore.Write(sprite)},
            {"too deep, hanging nowhere", hanging.Write(sprite)},
            {"a loop", looping.Write(sprite)},
            {"a loop closed by a part read again", loopReadAgain.Write(sprite)},
        };
        for (const auto& c : cases) {
            EXPECT_FALSE(Load(c.image)) << c.what;
            EXPECT_EQ(Dump(), before) << c.what;
        }
        ASSERT_TRUE(Load(loopUndone.Write(sprite)));
        EXPECT_EQ(Part(SSceneImage::kChainStart + 2)->GetParent(), Part(SSceneImage::kChainStart + 1));
        ASSERT_TRUE(Load(deepest.Write(sprite)));
        EXPECT_EQ(Part(SSceneImage::kChainStart + kMax - 1)->FindLayerRoot()->GetNumber(), 1000010002);
        ASSERT_TRUE(Load(before));
    }
}

TEST_F(PartsState, ARefusedImageGoesWhateverItsStoredParentsLoopThrough)
{
    // The parts of a refused image (its looping child lists refuse it) go
    // one by one, each handing what it lists to its layer's root, with the
    // parent numbers it was stored with: here thousands of parts each
    // naming the next as its parent up to one naming itself, and each
    // listing many numbers. Walking such a chain up to a bound of many
    // thousand steps once for every part and every number listed runs for
    // minutes; walks no deeper than a tree may hang take a moment.
    constexpr int kFirst = 1000;
    constexpr int kCount = 3000;
    SSceneImage scene;
    scene.version = 12;
    scene.chain = 3;
    scene.chainLoops = true;
    for (int number = kFirst; number < kFirst + kCount; ++number) {
        scene.parts.push_back(number);
        scene.parents[number] = number + 1 < kFirst + kCount ? number + 1 : number;
        scene.lists[number] = std::vector<int>(100, 404);
    }
    const Bytes image = scene.Write(EmptyCGRecord());
    BuildScene();
    const Bytes before = Dump();
    EXPECT_FALSE(Load(image));
    EXPECT_EQ(Dump(), before);
}

TEST_F(PartsState, AStackedLayerWhoseListsNameEachChildTwiceLoadsInTime)
{
    // Lists may name a child twice, and a layer stacked while the image
    // loads is unfocused before its trees are linked: forty levels of
    // doubled lists are a trillion paths down, and forty-one parts.
    constexpr int kFirst = 200;
    constexpr int kLevels = 40;
    SSceneImage scene;
    scene.inputDepth = 1;
    scene.lists[scene.layers.back().second] = {5, kFirst, kFirst};
    for (int level = 0; level <= kLevels; ++level) {
        const int number = kFirst + level;
        scene.parts.push_back(number);
        scene.lists[number] = level < kLevels ? std::vector<int>{number + 1, number + 1} : std::vector<int>{};
    }
    ASSERT_TRUE(Load(scene.Write(EmptyCGRecord())));
    for (int level = 1; level <= kLevels; ++level)
        EXPECT_EQ(Part(kFirst + level)->GetParent(), Part(kFirst + level - 1)) << level;
    EXPECT_EQ(Part(kFirst)->FindLayerRoot()->GetNumber(), scene.layers.back().second);
}

TEST_F(PartsState, LoadedTreesHangEachPartBelowTheLastPartListingIt)
{
    const Bytes sprite = EmptyCGRecord();
    constexpr int kRoot = 1000010002;
    using Lists = std::map<int, std::vector<int>>;
    const struct {
        const char* what;
        Lists stored;
        Lists linked;
        int parentOf7;
    } cases[] = {
        // Numbers without a part and layer roots are no children.
        {"each part listed once", {{kRoot, {5, 6, 1000010000, 404}}, {5, {7}}}, {{kRoot, {5, 6}}, {5, {7}}, {6, {}}}, 5},
        {"a part listed by two parts", {{kRoot, {5, 6}}, {5, {7}}, {6, {7}}}, {{kRoot, {5, 6}}, {5, {}}, {6, {7}}}, 6},
        {"a part listed twice by one part", {{kRoot, {5, 6}}, {5, {7, 7}}}, {{kRoot, {5, 6}}, {5, {7}}, {6, {}}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSceneImage scene;
        scene.parts = {5, 6, 7, 1000010000, 1000010001, kRoot, 1000010003};
        scene.lists = c.stored;
        ASSERT_TRUE(Load(scene.Write(sprite)));
        for (const auto& [number, children] : c.linked)
            EXPECT_EQ(Part(number)->GetModel().GetChildNumbers(), children) << number;
        EXPECT_EQ(Part(5)->GetModel().parentNumber, kRoot);
        EXPECT_EQ(Part(6)->GetModel().parentNumber, kRoot);
        EXPECT_EQ(Part(7)->GetModel().parentNumber, c.parentOf7);
    }
}

// Whole images of every version between the oldest and the newest, made
// from each version's record layouts: each loads, and its part is drawn
// where its model puts it.
TEST(PartsStateVersions, AnImageOfEachVersionLoadsAndDraws)
{
    CPartsFrameFixture::SOptions options = CPartsFrameFixture::WithPatterns({{"a", 8, 8}});
    options.gl = true;
    CPartsFrameFixture frame(options);
    if (!frame.IsStarted())
        GTEST_SKIP() << "no GL context";
    usernotice::SetNoBoxes(true);
    CGUIEngine& engine = frame.Engine();
    // Part 5's CG sprite record, as every version stores it.
    partsengine::CGUIComponent* maker = engine.GetMainScene().GetComponent(99);
    ASSERT_TRUE(maker->EnsurePartsView()->SetCG("a", 0, 1));
    fileimage::CFileImageMaker cg;
    cg.WriteInt32(partsengine::kSpriteCG);
    ASSERT_TRUE(maker->GetPartsView()->GetLLParts().GetSprite(1)->Save(cg));
    const Bytes shown = cg.GetImage();
    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
    for (int version = 13; version <= 39; ++version) {
        SCOPED_TRACE(version);
        SSceneImage scene;
        scene.version = version;
        scene.partX = 20 + version;
        tarnvm::CArrayPage& array =
            *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
        ASSERT_TRUE(partsengine::CompressPartsImage(scene.Write(shown), &array));
        ASSERT_TRUE(partsengine::LoadPartsState(engine, &array));
        partsengine::CGUIComponent* part = engine.GetMainScene().GetComponent(5);
        EXPECT_EQ(part->GetModel().x, float(20 + version));
        EXPECT_EQ(part->GetKind(1), partsengine::kSpriteCG);
        frame.Update(16);
        testsupport::CTestSurface pixels(128, 96);
        ASSERT_TRUE(frame.Draw(pixels));
        if (version == 13)
            testsupport::WritePng(testsupport::FrameFolder() + "/PartsStateVersion13.png", pixels.Pixel(0, 0), 128, 96,
                                  pixels.GetPitch());
        // The pattern's first pixel, blended by its alpha over the black
        // frame, at the part's place; black before it.
        ISurface* pattern = imagetest::Pattern(8, 8);
        const std::uint8_t* expected = pattern->GetPixelAddress(0, 0);
        const std::uint8_t* at = pixels.Pixel(20 + version, 30);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(at[channel], expected[channel] * expected[3] / 255.0, 1) << channel;
        pattern->Release();
        const std::uint8_t* before = pixels.Pixel(19 + version, 30);
        EXPECT_EQ((std::vector<int>{before[0], before[1], before[2]}), (std::vector<int>{0, 0, 0}));
    }
    usernotice::SetNoBoxes(false);
}

TEST_F(PartsState, APlainPartsBlankStatesLoadAsTheyWereSaved)
{
    // Four empty CG records: a part that has made no state's sprite keeps
    // making none, unless its textures are suspended; one that has made
    // some has them emptied. The fallback comes from the record either way.
    const Bytes empty = EmptyCGRecord();
    const struct {
        bool fallback;
        bool suspended;
        int madeBefore;
        std::vector<int> madeAfter;
    } cases[] = {
        {false, false, -1, {}},
        {true, false, -1, {}},
        {false, true, -1, {0, 1, 2, 3}},
        {false, false, 2, {2}},
    };
    int number = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(number);
        partsengine::CLLParts& parts = Part(number++)->EnsurePartsView()->GetLLParts();
        if (c.madeBefore >= 0) {
            ASSERT_TRUE(parts.SetSpriteType(22, c.madeBefore));
        }
        fileimage::CFileImageMaker record;
        record.WriteBool(c.fallback);
        record.WriteInt32(partsengine::CLLParts::kStateCount);
        for (int state = 0; state < partsengine::CLLParts::kStateCount; ++state)
            record.WriteBytes(empty.data(), int(empty.size()));
        const Bytes bytes = record.GetImage();
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
        ASSERT_TRUE(parts.Load(partsengine::kPartsStateVersion, reader, c.suspended));
        EXPECT_EQ(reader.Remaining(), 0u);
        EXPECT_EQ(parts.GetFallback(), c.fallback);
        for (int state = 0; state < partsengine::CLLParts::kStateCount; ++state) {
            const bool made = std::ranges::find(c.madeAfter, state) != c.madeAfter.end();
            const partsengine::CSprite* sprite = parts.FindSprite(state);
            EXPECT_EQ(sprite != nullptr, made) << state;
            if (sprite) {
                EXPECT_EQ(sprite->GetType(), 17) << state;
                EXPECT_FALSE(sprite->HasSprite()) << state;
            }
        }
    }
}

TEST_F(PartsState, FlippedBytesLoadWholeOrNotAtAll)
{
    BuildScene();
    const Bytes image = Dump();
    const Bytes before = image;
    std::mt19937 random(30);
    int loaded = 0;
    for (int run = 0; run < 300; ++run) {
        Bytes flipped = image;
        flipped[4 + random() % (flipped.size() - 4)] ^= std::uint8_t(1 + random() % 255);
        if (!Load(flipped)) {
            ASSERT_EQ(Dump(), before) << run;
            continue;
        }
        // What loaded is the image's whole: reading it again gives the same.
        ++loaded;
        const Bytes after = Dump();
        ASSERT_TRUE(Load(flipped));
        ASSERT_EQ(Dump(), after) << run;
        ASSERT_TRUE(Load(image));
        ASSERT_EQ(Dump(), before);
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(PartsState, ThreeDLayerPartsBeingLoadedTakeTheirPluginsAndThoseThatGoKeepTheirsToThemselves)
{
    partsengine::CDrawD3DPluginManager& plugins = Engine().GetDrawD3DPluginManager();
    partsengine::I3DLayerScene* layers = plugins.GetScene();
    spritetest::CFake3DEngine engine3d(plugins);
    auto* sprite = static_cast<partsengine::C3DLayerSprite*>(Part(7)->EnsurePartsView()->EnsureSprite(27, 1));
    ASSERT_TRUE(sprite->CreatePlugin());
    const Bytes image = Dump();

    // A cut image: part 7 keeps its plug-in.
    EXPECT_FALSE(Load(Bytes(image.begin(), image.end() - 1)));
    EXPECT_EQ(engine3d.LivePlugins(), 1);
    EXPECT_NE(sprite->GetDrawPlugin(), nullptr);

    ASSERT_TRUE(Load(image));
    EXPECT_EQ(plugins.GetScene(), layers);
    EXPECT_EQ(engine3d.LivePlugins(), 1);
    auto* loaded = static_cast<partsengine::C3DLayerSprite*>(Part(7)->GetPartsView()->GetLLParts().GetSprite(1));
    EXPECT_NE(loaded->GetDrawPlugin(), nullptr);
    EXPECT_EQ(loaded->GetDrawPlugin(), engine3d.Plugin(loaded->GetPluginIndex()));
    Stack().Clear();
}

} // namespace
