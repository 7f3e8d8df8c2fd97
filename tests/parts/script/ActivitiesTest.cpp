// Activities through the library entry: 22 to 52 on the main scene's
// activities, and their way through the parts state (797, 799).
#include "parts/core/GUIComponent.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "platform/TextCodec.h"
#include "tests/parts/flat/activity/ActivityFixture.h"
#include "tests/parts/script/PartsScriptFixture.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using partsscripttest::PartsScriptTest;
using partsscripttest::Result;
using testsupport::CLibraryCaller;

std::string T(const std::string& utf8)
{
    return platform::Utf8ToCp932(utf8);
}

// A plain part's node of an activity file at the depth, with lines of its
// own (UTF-8) and its children's names; their nodes follow it two levels
// deeper.
std::string Node(int depth, const std::string& name, const std::vector<std::string>& children = {},
                 const std::vector<std::string>& extra = {})
{
    std::string prefix;
    for (int i = 0; i < depth; ++i)
        prefix += "*\t";
    const std::string inner = prefix + "*\t";
    const std::string node = prefix + "\"" + T(name) + "\"\r\n" + inner + T("種類別情報\r\n") + inner +
                             T("*\tパーツタイプ = \"低レベルパーツ\"\r\n");
    return node + activitytest::NodeTail(inner, extra, children);
}

std::string File(const std::string& tree)
{
    return T("パーツバージョン = 40\r\nバージョン = 6\r\nアクティビティ\r\n") + tree;
}

// The root with "ロゴ" below it, and "追加" too when asked.
std::string MenuFile(bool added = false)
{
    if (!added)
        return File(Node(1, "ルートパーツ", {"ロゴ"}) + Node(3, "ロゴ"));
    return File(Node(1, "ルートパーツ", {"ロゴ", "追加"}) + Node(3, "ロゴ") + Node(3, "追加"));
}

const std::string kMissingLog = "アクティビティファイルが存在しません【";

class Activities : public PartsScriptTest {
protected:
    // The game's activity archive with the entries, opened again.
    void PackActivities(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        activitytest::WriteActivityArchive(m_frame->Folder(), entries);
        ASSERT_TRUE(partsengine::GetActivityEngine(Engine())->Initialize());
    }
    partsengine::CGUIComponent* Component(int number) { return Engine().GetMainScene().GetComponent(number); }
    int Number(const std::string& activity, const std::string& name)
    {
        return Call(37, {S(activity), S(T(name))}).value;
    }
    std::string Comment(int number) { return Call(178, {I(number)}).text; }
    // What 25 writes, or "<failed>".
    std::string EXText(const std::string& activity)
    {
        const std::int32_t text = m_caller.NewString("");
        if (Call(25, {m_caller.RefString(text), S(activity)}) != Result::Bool(true))
            return "<failed>";
        return m_caller.TextOf(text);
    }
};

class DebugActivities : public Activities {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override { options.debugMode = true; }
};

TEST_F(Activities, UnknownNamesGiveEachRowsFailureValue)
{
    const std::int32_t text = m_caller.NewString("kept");
    const std::int32_t number = m_caller.NewInt(-9);
    const std::int32_t values = m_caller.NewArray(tarnvm::typecode::Int);
    struct SCase {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        Result result;
    };
    const SCase cases[] = {
        {22, {S("none")}, Result::Bool(false)},
        {24, {S("none"), m_caller.RefArray(values)}, Result::Bool(false)},
        {25, {m_caller.RefString(text), S("none")}, Result::Bool(false)},
        {28, {S("none"), S("x.pact")}, Result::Bool(false)},
        {29, {S("none")}, Result::Bool(false)},
        {30, {S("none"), S("a"), I(5)}, Result::Bool(false)},
        {31, {S("none"), S("a")}, Result::Bool(false)},
        {32, {S("none")}, Result::Bool(false)},
        {33, {S("none")}, Result::Int(0)},
        {34, {I(0), S("none"), m_caller.RefString(text), m_caller.RefInt(number)}, Result::Bool(false)},
        {35, {S("none"), S("a")}, Result::Bool(false)},
        {36, {S("none"), I(5)}, Result::Bool(false)},
        {37, {S("none"), S("a")}, Result::Int(0)},
        {38, {S("none"), I(5)}, Result::Text("")},
        {39, {S("none")}, Result::Int(-1)},
        {40, {S("none"), S("a = 1;")}, Result::Void()},
        {41, {S("none")}, Result::Text("")},
        {42, {S("none"), S("bg")}, Result::Void()},
        {43, {S("none")}, Result::Text("")},
        {44, {S("none"), S("a")}, Result::Void()},
        {45, {S("none"), S("a")}, Result::Bool(false)},
        {46, {S("none"), S("a")}, Result::Void()},
        {47, {S("none"), S("a")}, Result::Bool(false)},
        {48, {S("none"), I(13)}, Result::Void()},
        {49, {S("none"), I(13)}, Result::Void()},
        {50, {S("none"), I(13)}, Result::Bool(false)},
        {51, {S("none")}, Result::Int(0)},
        {52, {S("none"), I(0)}, Result::Int(0)},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Call(c.function, c.arguments), c.result) << c.function;
    EXPECT_EQ(m_caller.TextOf(text), "kept");
    EXPECT_EQ(m_caller.IntOf(number), -9);
    EXPECT_EQ(Call(22, {S("none")}), Result::Bool(false)) << "none of them made the activity";
}

TEST_F(Activities, NamesFlagsEndKeysAndExtension)
{
    ASSERT_EQ(Call(23, {S("act")}), Result::Bool(true));
    EXPECT_EQ(Call(23, {S("act")}), Result::Bool(false)) << "the name is taken";
    EXPECT_EQ(Call(22, {S("act")}), Result::Bool(true));

    // Names: unique by name and by number, listed in byte order.
    EXPECT_EQ(Call(30, {S("act"), S("b"), I(11)}), Result::Bool(true));
    EXPECT_EQ(Call(30, {S("act"), S("a"), I(10)}), Result::Bool(true));
    EXPECT_EQ(Call(30, {S("act"), S("c"), I(10)}), Result::Bool(false)) << "a listed number";
    EXPECT_EQ(Call(30, {S("act"), S("a"), I(12)}), Result::Bool(false)) << "a listed name";
    EXPECT_EQ(Call(33, {S("act")}), Result::Int(2));
    const std::int32_t name = m_caller.NewString("");
    const std::int32_t number = m_caller.NewInt(-9);
    const auto byIndex = [&](int index) {
        return Call(34, {I(index), S("act"), m_caller.RefString(name), m_caller.RefInt(number)});
    };
    ASSERT_EQ(byIndex(0), Result::Bool(true));
    EXPECT_EQ(m_caller.TextOf(name), "a");
    EXPECT_EQ(m_caller.IntOf(number), 10);
    ASSERT_EQ(byIndex(1), Result::Bool(true));
    EXPECT_EQ(m_caller.TextOf(name), "b");
    EXPECT_EQ(m_caller.IntOf(number), 11);
    for (const int outside : {-1, 2})
        EXPECT_EQ(byIndex(outside), Result::Bool(false)) << outside;
    // Either reference left dangling: false with nothing written.
    m_caller.Table().GetStringPage(name)->Set("kept");
    EXPECT_EQ(Call(34, {I(0), S("act"), m_caller.RefString(name), CLibraryCaller::Dangling(tarnvm::typecode::RefInt)}),
              Result::Bool(false));
    EXPECT_EQ(m_caller.TextOf(name), "kept");
    EXPECT_EQ(
        Call(34, {I(0), S("act"), CLibraryCaller::Dangling(tarnvm::typecode::RefString), m_caller.RefInt(number)}),
        Result::Bool(false));
    EXPECT_EQ(m_caller.IntOf(number), 11);

    EXPECT_EQ(Call(35, {S("act"), S("a")}), Result::Bool(true));
    EXPECT_EQ(Call(36, {S("act"), I(11)}), Result::Bool(true));
    EXPECT_EQ(Call(36, {S("act"), I(12)}), Result::Bool(false));
    EXPECT_EQ(Call(37, {S("act"), S("b")}), Result::Int(11));
    EXPECT_EQ(Call(37, {S("act"), S("z")}), Result::Int(0));
    EXPECT_EQ(Call(38, {S("act"), I(10)}), Result::Text("a"));
    EXPECT_EQ(Call(38, {S("act"), I(12)}), Result::Text(""));

    // Taking out a name that is not listed changes nothing; then one and all.
    EXPECT_EQ(Call(31, {S("act"), S("z")}), Result::Bool(true));
    EXPECT_EQ(Call(33, {S("act")}), Result::Int(2));
    EXPECT_EQ(Call(31, {S("act"), S("a")}), Result::Bool(true));
    EXPECT_EQ(Call(35, {S("act"), S("a")}), Result::Bool(false));
    EXPECT_EQ(Call(32, {S("act")}), Result::Bool(true));
    EXPECT_EQ(Call(33, {S("act")}), Result::Int(0));

    // Editor flags.
    Call(44, {S("act"), S("a")});
    Call(46, {S("act"), S("b")});
    EXPECT_EQ(Call(45, {S("act"), S("a")}), Result::Bool(true));
    EXPECT_EQ(Call(45, {S("act"), S("b")}), Result::Bool(false));
    EXPECT_EQ(Call(47, {S("act"), S("b")}), Result::Bool(true));
    EXPECT_EQ(Call(47, {S("act"), S("a")}), Result::Bool(false));

    // End keys, ascending.
    for (const int key : {27, 13, 27, -4})
        Call(48, {S("act"), I(key)});
    Call(49, {S("act"), I(99)});
    EXPECT_EQ(Call(51, {S("act")}), Result::Int(3));
    EXPECT_EQ(Call(52, {S("act"), I(0)}), Result::Int(-4));
    EXPECT_EQ(Call(52, {S("act"), I(2)}), Result::Int(27));
    EXPECT_EQ(Call(52, {S("act"), I(3)}), Result::Int(0));
    Call(49, {S("act"), I(13)});
    EXPECT_EQ(Call(50, {S("act"), I(13)}), Result::Bool(false));
    EXPECT_EQ(Call(50, {S("act"), I(27)}), Result::Bool(true));

    // The extension: a reader only for text that reads; the text is kept.
    EXPECT_EQ(Call(39, {S("act")}), Result::Int(-1));
    Call(40, {S("act"), S("value = 9")});
    const int reader = Call(39, {S("act")}).value;
    EXPECT_GE(reader, 0);
    Call(40, {S("act"), S("value = [")});
    EXPECT_EQ(Call(39, {S("act")}), Result::Int(-1));
    EXPECT_EQ(Call(41, {S("act")}), Result::Text("value = ["));
    Call(42, {S("act"), S("back")});
    EXPECT_EQ(Call(43, {S("act")}), Result::Text("back"));
}

TEST_F(Activities, RemovingCollectsUserValuesIntoAnIntArrayOnly)
{
    ASSERT_EQ(Call(23, {S("act")}), Result::Bool(true));
    Call(65, {I(10), I(41)});
    Call(65, {I(11), I(42)});
    Call(65, {I(12), I(43)});
    Component(11)->SetSystemPart(true);
    for (const auto& [name, number] : {std::pair{"a", 10}, {"b", 11}, {"c", 12}})
        ASSERT_EQ(Call(30, {S("act"), S(name), I(number)}), Result::Bool(true));
    Call(0, {I(12)});
    const std::int32_t values = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(24, {S("act"), m_caller.RefArray(values)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntsOf(values), (std::vector<std::int32_t>{41, 42, -1}))
        << "a deleted part gives -1; a system part its value";
    EXPECT_FALSE(Exists(10));
    EXPECT_TRUE(Exists(11)) << "system parts stay";
    EXPECT_EQ(Call(22, {S("act")}), Result::Bool(false));

    // An array of floats stays as it was, and the activity goes all the same.
    ASSERT_EQ(Call(23, {S("act")}), Result::Bool(true));
    Call(30, {S("act"), S("a"), I(20)});
    Call(65, {I(20), I(7)});
    const std::int32_t floats = m_caller.NewArray(tarnvm::typecode::Float);
    ASSERT_EQ(Call(24, {S("act"), m_caller.RefArray(floats)}), Result::Bool(true));
    EXPECT_EQ(m_caller.Table().GetArrayPage(floats)->GetCount(), 0);
    EXPECT_FALSE(Exists(20));
    EXPECT_EQ(Call(22, {S("act")}), Result::Bool(false));
    // An activity without names leaves the int array as it was.
    ASSERT_EQ(Call(23, {S("empty")}), Result::Bool(true));
    ASSERT_EQ(Call(24, {S("empty"), m_caller.RefArray(values)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntsOf(values), (std::vector<std::int32_t>{41, 42, -1}));
}

TEST_F(Activities, TextRoundTripsTheTreeAndEndKeysAndSkipsHiddenParts)
{
    ASSERT_EQ(Call(26, {S("menu"), S(MenuFile(true)), B(true)}), Result::Bool(true));
    EXPECT_EQ(Call(26, {S("menu"), S(MenuFile()), B(true)}), Result::Bool(false)) << "the name is taken";
    const int root = Number("menu", "ルートパーツ");
    const int logo = Number("menu", "ロゴ");
    ASSERT_TRUE(Exists(root));
    ASSERT_TRUE(Exists(logo));
    EXPECT_EQ(Call(165, {I(root), I(logo)}), Result::Bool(true));
    EXPECT_EQ(Comment(root), "") << "comments are kept in debug mode only";
    Call(48, {S("menu"), I(27)});
    Call(48, {S("menu"), I(13)});
    const std::string text = EXText("menu");
    ASSERT_NE(text, "<failed>");
    EXPECT_NE(text.find(T("終了キー = [13, 27, ]")), std::string::npos) << text;
    EXPECT_EQ(Call(25, {CLibraryCaller::Dangling(tarnvm::typecode::RefString), S("menu")}), Result::Bool(false));

    // Read back: the same tree in new parts, and the same text.
    ASSERT_EQ(Call(26, {S("copy"), S(text), B(true)}), Result::Bool(true));
    EXPECT_EQ(EXText("copy"), text);
    EXPECT_EQ(Call(51, {S("copy")}), Result::Int(2));
    const int copiedRoot = Number("copy", "ルートパーツ");
    EXPECT_NE(copiedRoot, root);
    EXPECT_EQ(Call(165, {I(copiedRoot), I(Number("copy", "ロゴ"))}), Result::Bool(true));

    // "ロゴ" hidden in the editor: left out with its subtree unless asked for.
    const std::string hidden = File(Node(1, "ルートパーツ", {"ロゴ"}) + Node(3, "ロゴ", {"下"}, {"エディタ上表示 = 0"}) +
                                    Node(5, "下"));
    ASSERT_EQ(Call(26, {S("shown"), S(hidden), B(false)}), Result::Bool(true));
    EXPECT_EQ(Call(33, {S("shown")}), Result::Int(1));
    ASSERT_EQ(Call(26, {S("all"), S(hidden), B(true)}), Result::Bool(true));
    EXPECT_EQ(Call(33, {S("all")}), Result::Int(3));

    // Text that does not read registers nothing.
    EXPECT_EQ(Call(26, {S("bad"), S("a = ["), B(true)}), Result::Bool(false));
    EXPECT_EQ(Call(22, {S("bad")}), Result::Bool(false));
}

TEST_F(Activities, OutsideDebugModeNothingIsWrittenAndOnlyTheArchiveIsRead)
{
    PackActivities({{"menu", MenuFile()}});
    m_frame->Folder().WriteHostFile("loose.pact", MenuFile());
    EXPECT_EQ(Call(29, {S("menu")}), Result::Bool(true));
    EXPECT_EQ(Call(29, {S("loose.pact")}), Result::Bool(false));
    ASSERT_EQ(Call(27, {S("menu"), S("menu"), B(true)}), Result::Bool(true));
    EXPECT_EQ(Comment(Number("menu", "ルートパーツ")), "");
    EXPECT_EQ(Call(28, {S("menu"), S("saved.pact")}), Result::Bool(false));
    EXPECT_EQ(m_frame->Folder().ReadHostFile("saved.pact"), "<missing>");
}

TEST_F(DebugActivities, FilesAreReadWrittenAndNamedInTheRootsComment)
{
    ASSERT_EQ(Call(26, {S("text"), S(MenuFile()), B(true)}), Result::Bool(true));
    EXPECT_EQ(Comment(Number("text", "ルートパーツ")), T("EXText直読み"));

    m_frame->Folder().MakeHostFolder("DebugData/01_First/Activity");
    m_frame->Folder().WriteHostFile("DebugData/01_First/Activity/menu.pact", MenuFile());
    EXPECT_EQ(Call(29, {S("menu")}), Result::Bool(true));
    ASSERT_EQ(Call(27, {S("file"), S("menu"), B(true)}), Result::Bool(true));
    EXPECT_EQ(Comment(Number("file", "ルートパーツ")), "menu");

    ASSERT_EQ(Call(28, {S("file"), S("saved.pact")}), Result::Bool(true));
    EXPECT_EQ(m_frame->Folder().ReadHostFile("saved.pact"), EXText("file"));
    EXPECT_EQ(Call(29, {S("saved.pact")}), Result::Bool(true));

    testing::internal::CaptureStderr();
    EXPECT_EQ(Call(27, {S("missing"), S("absent"), B(true)}), Result::Bool(false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kMissingLog + "absent】"), std::string::npos);
    EXPECT_EQ(Call(22, {S("missing")}), Result::Bool(false));
}

// The sample's title activity cut short at a dozen places: inside a
// two-byte name (24, 275) and just after it (276), inside a quoted value
// (300), at and between line ends, near the end. Every refusal leaves one
// line in the log naming the file and why: the text analysis' line and what
// it expected (a lone lead byte it quotes dropped rather than eating the
// closing bracket), or the part that could not be read.
TEST_F(DebugActivities, EveryRefusedCutOfTheTitleActivityLeavesOneLineNamingIt)
{
    std::ifstream in(MEREL_SAMPLE_TITLE_ACTIVITY, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(whole.size(), 720u);
    m_frame->Folder().MakeHostFolder("DebugData/01_First/Activity");
    const std::string refused = "partsengine: the activity file 【cut】 is refused: ";
    std::vector<std::size_t> refusedCuts;
    for (const std::size_t cut : {12u, 24u, 40u, 62u, 100u, 200u, 271u, 275u, 276u, 300u, 560u, 700u}) {
        m_frame->Folder().WriteHostFile("DebugData/01_First/Activity/cut.pact", whole.substr(0, cut));
        testing::internal::CaptureStderr();
        const bool read = Call(27, {S("title" + std::to_string(cut)), S("cut"), B(true)}) == Result::Bool(true);
        const std::string log = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        std::istringstream logLines(log);
        for (std::string line; std::getline(logLines, line);) {
            if (line.find(refused) != std::string::npos)
                lines.push_back(line);
        }
        EXPECT_EQ(lines.size(), read ? 0u : 1u) << cut << "\n" << log;
        if (read || lines.empty())
            continue;
        refusedCuts.push_back(cut);
        if (cut == 24u) {
            EXPECT_NE(lines[0].find("2行目: 【】定義名の後が書かれていません"), std::string::npos) << lines[0];
        }
        if (cut == 275u) {
            EXPECT_NE(lines[0].find("the part 【ルートパーツ】 could not be read"), std::string::npos) << lines[0];
        }
    }
    for (const std::size_t cut : {275u, 276u, 300u})
        EXPECT_NE(std::find(refusedCuts.begin(), refusedCuts.end(), cut), refusedCuts.end()) << cut;
}

TEST_F(DebugActivities, NamesLeadingOutOfTheGameFolderFindAndWriteNothing)
{
    // A file just outside the game folder, under names that reach it.
    const std::string& host = m_frame->Folder().Host();
    const std::string escaped = host.substr(host.rfind('/') + 1) + "-escaped.pact";
    m_frame->Folder().WriteHostFile("../" + escaped, MenuFile());
    m_frame->Folder().MakeHostFolder("sub");
    ASSERT_EQ(Call(26, {S("act"), S(MenuFile()), B(true)}), Result::Bool(true));
    const std::string rooted = m_frame->Folder().Engine() + "\\sub\\rooted.pact";
    for (const std::string& name : {"..\\" + escaped, "sub\\..\\..\\" + escaped,
                                    m_frame->Folder().Engine() + "\\..\\" + escaped, "C:" + escaped,
                                    "C:\\" + escaped}) {
        EXPECT_EQ(Call(29, {S(name)}), Result::Bool(false)) << name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Call(27, {S("read"), S(name), B(true)}), Result::Bool(false)) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(kMissingLog + platform::Cp932ToUtf8(name) + "】"), std::string::npos)
            << name;
        EXPECT_EQ(Call(28, {S("act"), S(name)}), Result::Bool(false)) << name;
    }
    EXPECT_EQ(Call(28, {S("act"), S(rooted)}), Result::Bool(false));
    EXPECT_EQ(m_frame->Folder().ReadHostFile("sub/rooted.pact"), "<missing>");
    EXPECT_EQ(m_frame->Folder().ReadHostFile("../" + escaped), MenuFile()) << "not overwritten";
    std::remove(m_frame->Folder().HostPath("../" + escaped).c_str());
}

TEST_F(Activities, ASavedActivityIsMadeAgainFromItsFileInAFreshEngine)
{
    PackActivities({{"menu", MenuFile()}});
    ASSERT_EQ(Call(27, {S("menu"), S("menu"), B(true)}), Result::Bool(true));
    ASSERT_NE(Number("menu", "ロゴ"), 0);
    const std::int32_t state = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Call(797, {m_caller.RefArray(state)}), Result::Bool(true));

    // A new engine over a game whose file gained a part since.
    m_frame.reset();
    testsupport::CPartsFrameFixture::SOptions options;
    m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
    ASSERT_TRUE(m_frame->IsStarted());
    PackActivities({{"menu", MenuFile(true)}});
    ASSERT_EQ(Call(22, {S("menu")}), Result::Bool(false));
    ASSERT_EQ(Call(799, {m_caller.RefArray(state)}), Result::Bool(true));
    EXPECT_EQ(Call(22, {S("menu")}), Result::Bool(true));
    const int root = Number("menu", "ルートパーツ");
    const int logo = Number("menu", "ロゴ");
    const int added = Number("menu", "追加");
    for (const int number : {root, logo, added}) {
        EXPECT_NE(number, 0);
        EXPECT_TRUE(Exists(number)) << number;
    }
    EXPECT_EQ(Call(165, {I(root), I(added)}), Result::Bool(true));
}

} // namespace
