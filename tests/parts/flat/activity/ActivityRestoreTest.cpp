// Activities in the parts state: saved as names and numbers, and restored
// after a load against their files as they are then.
#include "data/mainexfile/MainEXFile.h"
#include "parts/core/GUIController.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "parts/core/PartsTypeId.h"
#include "parts/core/ViewCreators.h"
#include "tests/parts/core/TestWidget.h"
#include "tests/parts/flat/activity/ActivityFixture.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/ObjType.h"

#include <filesystem>

namespace {

using activitytest::ActivityDebugTest;
using partsengine::CActivityData;
using Bytes = std::vector<std::uint8_t>;

class ActivityRestore : public ActivityDebugTest {
protected:
    Bytes Dump() { return partsengine::MakePartsStateImage(Engine(), false); }
    tarnvm::CArrayPage& Compressed(const Bytes& image)
    {
        tarnvm::CArrayPage& array =
            *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
        EXPECT_TRUE(partsengine::CompressPartsImage(image, &array));
        return array;
    }
    bool Load(const Bytes& image) { return partsengine::LoadPartsState(Engine(), &Compressed(image)); }
    // The engine of a new run: the old one's run ends and it goes.
    void FreshEngine()
    {
        frame.RunObjects().ReleaseAll();
        DestroyPartsEngine();
        ASSERT_TRUE(CreatePartsEngine());
        ASSERT_TRUE(InitPartsEngine());
    }
    CActivityData& Act(const std::string& name) { return *Map().Find(name); }
    int Number(const std::string& activity, const std::string& part) { return Act(activity).GetPartNumber(part); }
    std::vector<std::string> ChildNames(const std::string& activity, const std::string& part)
    {
        std::vector<std::string> names;
        for (const int child : Find(Number(activity, part))->GetModel().GetChildNumbers())
            names.push_back(Act(activity).GetPartName(child));
        return names;
    }

    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
};

TEST_F(ActivityRestore, ALoadMakesTheFileAndTheSceneAgreeAgain)
{
    // The file when the game saves: K with child K1, G, S, R; end key 1.
    WriteGameFile("scene.pact", File(Node(1, "K", {}, {"K1"}) + Node(3, "K1") + Node(1, "G") + Node(1, "S") +
                                     Node(1, "R")));
    ASSERT_TRUE(Map().ReadFromFile("act", "scene.pact", &Scene(), true));
    Act("act").AddEndKey(1);
    Find(Number("act", "K"))->EditModel().x = 123.0f;
    Find(Number("act", "S"))->SetSystemPart(true);
    const int removed = Number("act", "R");
    Act("act").RemovePartName("R");
    Find(Number("act", "G"))->EditModel().userValue = 99;
    const int system = Number("act", "S");
    const int kept = Number("act", "K");
    ASSERT_TRUE(Map().Create("made"));
    ASSERT_TRUE(Act("made").AddPartName("m", 40));
    ASSERT_TRUE(Map().ReadFromText("texted", File(Node(1, "t")), &Scene(), true));
    const int texted = Number("texted", "t");
    // A second file for the child order: its parent sorts first.
    WriteGameFile("zero.pact", File(Node(1, "Z")));
    ASSERT_TRUE(Map().ReadFromFile("zero", "zero.pact", &Scene(), true));
    const Bytes image = Dump();

    // The files change: G and S are gone; K gains N; P with B then A is new,
    // O is new under the removed R; the end keys are 13 and 27.
    WriteGameFile("scene.pact",
                  T("終了キー = [13, 27, ]\r\n") +
                      File(Node(1, "K", {}, {"K1", "N"}) + Node(3, "K1") +
                           Node(3, "N", {}, {}, [](partsengine::CGUIComponent& part) { part.EditModel().x = 7.0f; }) +
                           Node(1, "P", {}, {"B", "A"}) + Node(3, "B") + Node(3, "A") + Node(1, "R", {}, {"O"}) +
                           Node(3, "O")));
    WriteGameFile("zero.pact", File(Node(1, "Z") + Node(1, "0", {}, {"b", "a"}) + Node(3, "b") + Node(3, "a")));

    FreshEngine();
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(Map().GetCount(), 4);
    EXPECT_EQ(*Map().FindSource("act"), "scene.pact");
    // Kept parts keep their numbers and what the save holds.
    EXPECT_EQ(Number("act", "K"), kept);
    EXPECT_EQ(Find(kept)->GetModel().x, 123.0f);
    EXPECT_EQ(ChildNames("act", "K"), (std::vector<std::string>{"K1", "N"}));
    // Gone from the file: the name goes, and the part unless it is a system
    // part.
    EXPECT_FALSE(Act("act").HasPartName("G"));
    for (const int number : Numbers())
        EXPECT_NE(Scene().GetPartUserValue(number), 99) << number;
    EXPECT_FALSE(Act("act").HasPartName("S"));
    EXPECT_TRUE(Scene().PartExists(system));
    // Removed by the script: not made again, and its new child gets no
    // parent.
    EXPECT_FALSE(Act("act").HasPartName("R"));
    EXPECT_TRUE(Scene().PartExists(removed));
    ASSERT_TRUE(Act("act").HasPartName("O"));
    EXPECT_NE(Find(Number("act", "O"))->GetModel().parentNumber, removed);
    // New parts in name order, linked as their lists say.
    EXPECT_EQ(ChildNames("act", "P"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Find(Number("act", "A"))->GetParent(), Find(Number("act", "P")));
    EXPECT_EQ(ChildNames("zero", "0"), (std::vector<std::string>{"a", "b"}));
    EXPECT_LT(Number("act", "A"), Number("act", "B"));
    EXPECT_EQ(Find(Number("act", "N"))->GetModel().x, 7.0f);
    // The file's end keys, and the whole file as the extension.
    EXPECT_EQ(Act("act").GetEndKeyCount(), 2);
    EXPECT_EQ(Act("act").GetEndKey(0), 13);
    EXPECT_EQ(Act("act").GetExtension(), "");
    IEXReader* extension = FindMainEXReader(Act("act").GetExtensionReaderId());
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->Exists(T("アクティビティ.K").c_str()));
    // Without a file the activities are kept as saved.
    EXPECT_EQ(Act("made").GetPartNumber("m"), 40);
    EXPECT_EQ(Number("texted", "t"), texted);
    EXPECT_TRUE(Scene().PartExists(texted));
}

TEST_F(ActivityRestore, AnActivityWithoutPartsStaysThroughTheStateAndItsWrittenFile)
{
    // One written empty, one whose file lost its parts after the save.
    ASSERT_TRUE(Map().Create("empty"));
    Act("empty").AddEndKey(5);
    ASSERT_TRUE(Map().WriteToFile("empty", "empty.pact", &Scene()));
    WriteGameFile("gone.pact", File(Node(1, "G")));
    ASSERT_TRUE(Map().ReadFromFile("gone", "gone.pact", &Scene(), true));
    const int gone = Number("gone", "G");
    const Bytes image = Dump();
    ASSERT_TRUE(Map().WriteToFile("empty", "gone.pact", &Scene()));

    FreshEngine();
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(*Map().FindSource("empty"), "empty.pact");
    EXPECT_EQ(Act("empty").GetPartNameCount(), 0);
    EXPECT_EQ(Act("empty").GetEndKeyCount(), 1);
    EXPECT_EQ(Act("gone").GetPartNameCount(), 0);
    EXPECT_FALSE(Scene().PartExists(gone));
    ASSERT_TRUE(Map().ReadFromFile("again", "empty.pact", &Scene(), true));
    EXPECT_EQ(Act("again").GetEndKey(0), 5);
}

TEST_F(ActivityRestore, TheFilteredImageBringsTheActivitiesIntoTheSystemScene)
{
    WriteGameFile("scene.pact", File(Node(1, "K")));
    ASSERT_TRUE(Map().ReadFromFile("act", "scene.pact", &Scene(), true));
    const int kept = Number("act", "K");
    tarnvm::CArrayPage& array =
        *machine.table.GetArrayPage(machine.table.NewArrayPage(tarnvm::typecode::Int, -1, 0));
    ASSERT_TRUE(partsengine::SavePartsStateFiltered(Engine(), &array));
    WriteGameFile("scene.pact", File(Node(1, "K") + Node(1, "L")));
    ASSERT_TRUE(partsengine::LoadPartsStateFiltered(Engine(), &array));
    partsengine::CGUIScene& system = Engine().GetSystemScene();
    partsengine::CActivityDataMap* activities = GetActivityDataMap(system);
    ASSERT_NE(activities, nullptr);
    ASSERT_NE(activities->Find("act"), nullptr);
    EXPECT_EQ(activities->Find("act")->GetPartNumber("K"), kept);
    EXPECT_TRUE(system.PartExists(kept));
    EXPECT_TRUE(system.PartExists(activities->Find("act")->GetPartNumber("L")));
    // The main scene is untouched.
    EXPECT_FALSE(Act("act").HasPartName("L"));
}

TEST_F(ActivityRestore, ADamagedOrUnrestorableRegistryLeavesTheSceneAsItWas)
{
    WriteGameFile("scene.pact", File(Node(1, "K") + Node(1, "G")));
    ASSERT_TRUE(Map().ReadFromFile("act", "scene.pact", &Scene(), true));
    const Bytes image = Dump();
    WriteGameFile("scene.pact", File(Node(1, "K") + Node(1, "N")));
    // The scene changes after the save.
    ASSERT_TRUE(Map().Create("later"));
    Part(50)->EditModel().userValue = 3;
    const Bytes before = Dump();
    // The registry block and the script numbers are the image's last bytes.
    for (std::size_t cut = image.size() - 60; cut < image.size(); ++cut) {
        EXPECT_FALSE(Load(Bytes(image.begin(), image.begin() + std::ptrdiff_t(cut)))) << cut;
        ASSERT_EQ(Dump(), before) << cut;
    }
    // A file that is gone cannot restore its activity.
    std::remove(frame.Folder().HostPath("scene.pact").c_str());
    EXPECT_FALSE(Load(image));
    EXPECT_EQ(Dump(), before);
    // With the file back, the same image loads.
    WriteGameFile("scene.pact", File(Node(1, "K") + Node(1, "N")));
    ASSERT_TRUE(Load(image));
    EXPECT_TRUE(Act("act").HasPartName("N"));
    EXPECT_EQ(Map().Find("later"), nullptr);
}

TEST_F(ActivityRestore, WritingAFileMakesItTheSourceInDebugModeOnly)
{
    ASSERT_TRUE(Map().ReadFromText("act", File(Node(1, "ルートパーツ")), &Scene(), true));
    EXPECT_EQ(Find(Number("act", T("ルートパーツ")))->GetModel().GetComment(), T("EXText直読み"));
    EXPECT_FALSE(Map().WriteToFile("act", "..\\out.pact", &Scene()));
    EXPECT_FALSE(Map().WriteToFile("none", "out.pact", &Scene()));
    EXPECT_EQ(*Map().FindSource("act"), "");
    ASSERT_TRUE(Map().WriteToFile("act", "out.pact", &Scene()));
    EXPECT_EQ(*Map().FindSource("act"), "out.pact");
    std::string written;
    ASSERT_TRUE(Act("act").WriteEXText(written, &Scene()));
    EXPECT_EQ(frame.Folder().ReadHostFile("out.pact"), written);
    ASSERT_TRUE(Map().ReadFromFile("again", "out.pact", &Scene(), true));
    EXPECT_EQ(Find(Number("again", T("ルートパーツ")))->GetModel().GetComment(), "out.pact");
}

using ActivityRelease = activitytest::ActivityTest;

TEST_F(ActivityRelease, NoFileIsWrittenAndNoCommentKept)
{
    ASSERT_TRUE(Map().ReadFromText("act", File(Node(1, "ルートパーツ")), &Scene(), true));
    EXPECT_EQ(Find(Map().Find("act")->GetPartNumber(T("ルートパーツ")))->GetModel().GetComment(), "");
    EXPECT_FALSE(Map().WriteToFile("act", "out.pact", &Scene()));
    EXPECT_EQ(*Map().FindSource("act"), "");
    EXPECT_FALSE(std::filesystem::exists(frame.Folder().HostPath("out.pact")));
}

} // namespace

namespace {

// Radio-button boxes as the widget library will make them: each made box
// is kept to count its relinks.
std::vector<partstest::CTestWidget*> g_boxes;

partsengine::CGUIView* MakeBox(const partsengine::CLLPartsFactory*, partsengine::CGUIComponentList*,
                               partsengine::CGUIComponent*)
{
    auto* box = new partstest::CTestWidget(partsengine::kPartsRadioButtonBox);
    box->readEX = true;
    g_boxes.push_back(box);
    return box;
}

class ActivityRadioBoxes : public ActivityRestore {
protected:
    void SetUp() override
    {
        ActivityRestore::SetUp();
        partsengine::RegisterViewCreator(partsengine::kPartsRadioButtonBox, MakeBox);
    }
    void TearDown() override
    {
        partsengine::RegisterViewCreator(partsengine::kPartsRadioButtonBox, nullptr);
        g_boxes.clear();
        ActivityRestore::TearDown();
    }
    std::string Box(int depth, const std::string& name)
    {
        return Node(depth, name, {}, {},
                    [](partsengine::CGUIComponent& part) { part.SetType(partsengine::kPartsRadioButtonBox, 1); });
    }
    partstest::CTestWidget* BoxOf(int number)
    {
        return static_cast<partstest::CTestWidget*>(Find(number)->GetViewOfKind(partsengine::kPartsRadioButtonBox));
    }
};

TEST_F(ActivityRadioBoxes, BoxesRelinkOnceEveryPartOfAReadALoadOrARestoreExists)
{
    WriteGameFile("boxes.pact", File(Box(1, "box") + Node(1, "check")));
    ASSERT_TRUE(Map().ReadFromFile("act", "boxes.pact", &Scene(), true));
    const int box = Number("act", "box");
    ASSERT_NE(BoxOf(box), nullptr);
    EXPECT_EQ(BoxOf(box)->attached, 1);
    const Bytes image = Dump();
    WriteGameFile("boxes.pact", File(Box(1, "box") + Box(1, "new") + Node(1, "check")));
    ASSERT_TRUE(Load(image));
    // The loaded box relinks after the list, the new one after the restore.
    EXPECT_EQ(BoxOf(box)->attached, 1);
    ASSERT_TRUE(Act("act").HasPartName("new"));
    EXPECT_EQ(BoxOf(Number("act", "new"))->attached, 1);
}

} // namespace
