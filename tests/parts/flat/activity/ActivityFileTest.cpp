// The activity file: the text an activity writes for its parts, and the
// three passes that read such a text into new parts of a scene.
#include "parts/core/GUIModelKeys.h"
#include "tests/parts/flat/activity/ActivityFixture.h"

#include <map>

namespace {

using activitytest::ActivityTest;
using partsengine::CActivityData;
using partsengine::CGUIComponent;

class ActivityFile : public ActivityTest {
protected:
    // A part's own lines at the prefix, written by the part with the names
    // given for its links.
    std::string OwnLines(int number, const std::string& prefix, const std::map<int, std::string>& names)
    {
        // The lines come from the part itself, so the expected texts below fix the frame around
        // the parts and not the keys of each part. A linked number without a name resolves to an
        // empty string.
        std::string lines;
        EXPECT_TRUE(Part(number)->WriteEXText(prefix, lines, [&](int linked) {
            const auto found = names.find(linked);
            return found == names.end() ? std::string() : found->second;
        }));
        return lines;
    }
    bool ReadText(const std::string& name, const std::string& text, bool includeHidden = false)
    {
        return Map().ReadFromText(name, text, &Scene(), includeHidden);
    }
    std::vector<std::string> Names(const std::string& activity)
    {
        // Gives the names in the activity's own sorted order, not in file order. The activity must
        // be registered, as the result of Find() is not checked.
        std::vector<std::string> names;
        for (const auto& [name, number] : Map().Find(activity)->GetPartNames())
            names.push_back(name);
        return names;
    }
    std::vector<int> Children(const std::string& activity, const std::string& name)
    {
        // Gives scene numbers in the order of the parent's child list, which is what the order
        // tests compare.
        const CActivityData& data = *Map().Find(activity);
        std::vector<int> children;
        for (const int child : Find(data.GetPartNumber(name))->GetModel().GetChildNumbers())
            children.push_back(child);
        return children;
    }
};

TEST_F(ActivityFile, WritesTheFrameAroundThePartsAndReadsItBackIntoNewNumbers)
{
    // Roots A and B; A holds "a.b", B holds c2 then c1; B's alpha clipper
    // is A.
    for (const int child : {14})
        ASSERT_TRUE(Part(10)->GetTreeUnit().InsertChild(99, child));
    // Position 99 is past the end and appends, so the children of B are 13 and then 12, which is
    // "c2" before "c1". This differs from the sorted order of the names on purpose.
    for (const int child : {13, 12})
        ASSERT_TRUE(Part(11)->GetTreeUnit().InsertChild(99, child));
    Part(11)->EditModel().alphaClipperPart = 10;
    ASSERT_TRUE(Map().Create("act"));
    CActivityData& act = *Map().Find("act");
    const std::map<int, std::string> names = {{10, "A"}, {11, "B"}, {12, "c1"}, {13, "c2"}, {14, "a.b"}};
    for (const auto& [number, name] : names)
        ASSERT_TRUE(act.AddPartName(name, number));
    act.AddClosedName("A");
    act.AddLockedName("B");
    for (const int key : {13, 27, -5})
        act.AddEndKey(key);
    act.SetExtension("x = 1");
    act.SetBackgroundImage("bg");

    std::string text;
    ASSERT_TRUE(act.WriteEXText(text, &Scene()));
    // Each node has its own lines first, then the closed and locked flags, then the child list and
    // the child nodes if it has named children. One level down adds two columns: the root name
    // follows one "*\t", its child's name three. The end keys come out sorted although they were
    // added as 13, 27, -5.
    const std::string golden =
        T("パーツバージョン = 40\r\n\r\nバージョン = 6\r\n\r\n終了キー = [-5, 13, 27, ]\r\n\r\nアクティビティ\r\n") +
        "\r\n*\t\"A\"\r\n" + OwnLines(10, "*\t*\t", names) + T("*\t*\t閉じている = 1\r\n*\t*\tロックしている = 0\r\n") +
        T("*\t*\t子パーツリスト = [\"a.b\", ]\r\n*\t*\t子パーツ\r\n") + "\r\n*\t*\t*\t\"a.b\"\r\n" +
        OwnLines(14, "*\t*\t*\t*\t", names) + T("*\t*\t*\t*\t閉じている = 0\r\n*\t*\t*\t*\tロックしている = 0\r\n") +
        "\r\n*\t\"B\"\r\n" + OwnLines(11, "*\t*\t", names) + T("*\t*\t閉じている = 0\r\n*\t*\tロックしている = 1\r\n") +
        T("*\t*\t子パーツリスト = [\"c2\", \"c1\", ]\r\n*\t*\t子パーツ\r\n") + "\r\n*\t*\t*\t\"c2\"\r\n" +
        OwnLines(13, "*\t*\t*\t*\t", names) + T("*\t*\t*\t*\t閉じている = 0\r\n*\t*\t*\t*\tロックしている = 0\r\n") +
        "\r\n*\t*\t*\t\"c1\"\r\n" + OwnLines(12, "*\t*\t*\t*\t", names) +
        T("*\t*\t*\t*\t閉じている = 0\r\n*\t*\t*\t*\tロックしている = 0\r\n") +
        T("\r\n拡張 = \"x = 1\"\r\n\r\n背景画像 = \"bg\"\r\n\r\n");
    EXPECT_EQ(text, golden);
    // The link is written by name.
    EXPECT_NE(OwnLines(11, "", names).find(std::string(partsengine::modelkeys::kKeyAlphaClipper) + " = \"A\""),
              std::string::npos);

    // Taken before the read, so that the numbers handed out can be predicted from it.
    const int first = NextNumber();
    ASSERT_TRUE(ReadText("copy", text, true));
    const CActivityData& copy = *Map().Find("copy");
    EXPECT_EQ(Names("copy"), (std::vector<std::string>{"A", "B", "a.b", "c1", "c2"}));
    // Pass-1 order: depth first, children in list order.
    const std::vector<std::pair<std::string, int>> order = {{"A", 0}, {"a.b", 1}, {"B", 2}, {"c2", 3}, {"c1", 4}};
    // "B" gets first + 2 because "A" and its child "a.b" come before it. The numbers follow the
    // nodes of the file, not the sorted names.
    for (const auto& [name, offset] : order)
        EXPECT_EQ(copy.GetPartNumber(name), first + offset) << name;
    EXPECT_EQ(Children("copy", "B"), (std::vector<int>{first + 3, first + 4}));
    EXPECT_EQ(Children("copy", "A"), (std::vector<int>{first + 1}));
    EXPECT_EQ(Find(first + 1)->GetParent(), Find(first));
    // The link was written as the name "A" and is resolved to the new part, not to the original
    // number 10. "A" and "B" are separate roots, so links work across trees.
    EXPECT_EQ(Find(first + 2)->GetModel().alphaClipperPart, first);
    EXPECT_TRUE(copy.IsClosed("A"));
    EXPECT_TRUE(copy.IsLocked("B"));
    EXPECT_FALSE(copy.IsClosed("B"));
    EXPECT_EQ(copy.GetEndKeyCount(), 3);
    EXPECT_EQ(copy.GetEndKey(0), -5);
    EXPECT_EQ(copy.GetExtension(), "x = 1");
    EXPECT_NE(copy.GetExtensionReaderId(), -1);
    EXPECT_EQ(copy.GetBackgroundImage(), "bg");
    // Written again, the copy gives the same text.
    std::string again;
    ASSERT_TRUE(copy.WriteEXText(again, &Scene()));
    // The texts can only match because they hold names; the copy's parts have other numbers.
    EXPECT_EQ(again, text);
}

TEST_F(ActivityFile, RootsAreThePartsWhoseParentTheActivityDoesNotName)
{
    // V > 21 (unnamed) > W, and V has no named child; no end keys.
    ASSERT_TRUE(Part(22)->GetTreeUnit().InsertChild(99, 21));
    // The chain is 22 over 21 over 20, and the activity names just its two ends. "W" is written as
    // a root since its parent 21 has no name here.
    ASSERT_TRUE(Part(21)->GetTreeUnit().InsertChild(99, 20));
    CActivityData act;
    ASSERT_TRUE(act.AddPartName("V", 22));
    ASSERT_TRUE(act.AddPartName("W", 20));
    std::string text;
    ASSERT_TRUE(act.WriteEXText(text, &Scene()));
    EXPECT_NE(text.find("\r\n*\t\"W\"\r\n"), std::string::npos);
    // The searched word also begins the key of the child list, so this one search rules out both
    // the list and the child nodes. Without end keys their line is missing too.
    EXPECT_EQ(text.find(T("子パーツ")), std::string::npos);
    EXPECT_EQ(text.find(T("終了キー")), std::string::npos);
    ASSERT_TRUE(ReadText("copy", text));
    EXPECT_EQ(Map().Find("copy")->GetEndKeyCount(), 0);
    EXPECT_EQ(Names("copy"), (std::vector<std::string>{"V", "W"}));
    // Writing needs a scene to look up the parts, and fails without one.
    EXPECT_FALSE(act.WriteEXText(text, nullptr));
}

TEST_F(ActivityFile, AnActivityWithoutPartsReadsBackAndWritesTheSameText)
{
    // Empty from the start, and emptied of its parts.
    ASSERT_TRUE(Map().Create("new"));
    ASSERT_TRUE(ReadText("emptied", File(Node(1, "P"))));
    // Clearing keeps "P" as a removed name, yet the text below has no trace of it: removed names
    // belong to the save data, not to this file.
    Map().Find("emptied")->ClearPartNames();
    for (const char* name : {"new", "emptied"}) {
        SCOPED_TRACE(name);
        CActivityData& act = *Map().Find(name);
        act.AddEndKey(27);
        act.SetBackgroundImage("bg");
        std::string text;
        ASSERT_TRUE(act.WriteEXText(text, &Scene()));
        // Without parts the section heading for them is left out as well, while the extension is
        // written even when empty. The reader has to accept a text without that section.
        EXPECT_EQ(text, T("パーツバージョン = 40\r\n\r\nバージョン = 6\r\n\r\n終了キー = [27, ]\r\n\r\n\r\n"
                          "拡張 = \"\"\r\n\r\n背景画像 = \"bg\"\r\n\r\n"));
        const std::string copy = std::string(name) + " copy";
        ASSERT_TRUE(ReadText(copy, text));
        EXPECT_EQ(Map().Find(copy)->GetPartNameCount(), 0);
        std::string again;
        ASSERT_TRUE(Map().Find(copy)->WriteEXText(again, &Scene()));
        EXPECT_EQ(again, text);
    }
}

TEST_F(ActivityFile, HiddenPartsAndUnlistedNodesAreLeftOut)
{
    const auto hidden = [](CGUIComponent& part) { part.EditModel().shownInEditor = false; };
    // The first argument of Node() is the column of its name: 1 for a root, 3 for a child, 5 for a
    // grandchild. "X" stands below "P" but is missing from the child list of "P".
    const std::string text = File(Node(1, "P", {}, {"A", "B"}) + Node(3, "A", {}, {"A1"}, hidden) +
                                  Node(5, "A1") + Node(3, "B") + Node(3, "X"));
    ASSERT_TRUE(ReadText("shown", text, false));
    // Hiding "A" takes its child "A1" along, although that one is not hidden itself. "X" stays out
    // in both reads, since a node that its parent does not list is not made.
    EXPECT_EQ(Names("shown"), (std::vector<std::string>{"B", "P"}));
    EXPECT_EQ(Children("shown", "P"), (std::vector<int>{Map().Find("shown")->GetPartNumber("B")}));
    ASSERT_TRUE(ReadText("all", text, true));
    EXPECT_EQ(Names("all"), (std::vector<std::string>{"A", "A1", "B", "P"}));
}

TEST_F(ActivityFile, AFailedReadLeavesNothingBehind)
{
    const std::map<std::string, std::string> failures = {
        {"the same name twice", File(Node(1, "Q", {}, {"P"}) + Node(3, "P") + Node(1, "P"))},
        // Kind 0 has no view here: the part reader fails.
        {"a listed child without a node", File(Node(1, "Q", {}, {"P", "R"}) + Node(3, "P"))},
        {"no EX data", "a = ["},
    };
    // The next number is compared as well as the parts: a failed read must give back the numbers
    // it used, so that later parts are numbered as if it had not happened.
    const std::vector<int> before = Numbers();
    const int next = NextNumber();
    for (const auto& [what, text] : failures) {
        // Some failures come after parts could already have been made, as when "P" appears once
        // below "Q" and again as a root, so the read has to undo its own work.
        EXPECT_FALSE(ReadText("bad", text, true)) << what;
        EXPECT_EQ(Map().Find("bad"), nullptr) << what;
        EXPECT_EQ(Numbers(), before) << what;
        EXPECT_EQ(NextNumber(), next) << what;
    }
    // A registered name is refused before anything is made.
    ASSERT_TRUE(Map().Create("taken"));
    EXPECT_FALSE(ReadText("taken", File(Node(1, "P")), true));
    EXPECT_EQ(Numbers(), before);
}

TEST_F(ActivityFile, LinksInEXTextStayNumbersForALonePart)
{
    Part(30)->EditModel().alphaClipperPart = 31;
    std::string lines;
    // No naming function is passed, so the link is written as the quoted number "31" instead of a
    // name.
    ASSERT_TRUE(Part(30)->WriteEXText("", lines));
    EXPECT_NE(lines.find(std::string(partsengine::modelkeys::kKeyAlphaClipper) + " = \"31\""), std::string::npos);
}

} // namespace
