// The user component: its data in key order through the record and the EX
// text, its EX text safe for any name, and its size and origin mode from
// its content part.
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "parts/widgets/usercomponent/GUIUserComponentView.h"
#include "platform/TextCodec.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIUserComponentModel;
using partsengine::CGUIUserComponentView;
using Data = std::map<std::string, std::string>;

// One model goes out through both forms and is compared with what each gives back. Its strings
// hold quotes, a backslash and a line break because each of these has to be escaped in the EX
// text.
TEST(UserComponentModel, DataInKeyOrderThroughTheRecordAndTheEXText)
{
    CGUIUserComponentModel model;
    model.SetName("say \"hi\" \\");
    // "b" is set before "a" so that key order differs from the order of the calls. The second
    // value for "a" replaces "first".
    model.SetData("b", "two\nlines");
    model.SetData("a", "first");
    model.SetData("a", "1");
    EXPECT_EQ(model.GetAllData(), (Data{{"a", "1"}, {"b", "two\nlines"}}));
    // Asking for a key that was never set gives an empty string and does not add it: the EX text
    // further down holds only "a" and "b".
    EXPECT_EQ(model.GetData("c"), "");

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(model.Save(maker));
    const std::vector<std::uint8_t> record = maker.GetImage();
    const std::string bytes(record.begin(), record.end());
    // The lengths 4 and 2 keep the zero bytes in the strings searched for, which would otherwise
    // end at the first zero. The literal is split before the 1 because "\01" would be read as one
    // octal escape.
    EXPECT_LT(bytes.find(std::string("a\0" "1\0", 4)), bytes.find(std::string("b\0", 2))) << "saved in key order";
    CGUIUserComponentModel loaded;
    // The loaded model starts with a pair of its own, so the comparison also shows that Load
    // replaces the data and does not merge into them.
    loaded.SetData("old", "x");
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetName(), model.GetName());
    EXPECT_EQ(loaded.GetAllData(), model.GetAllData());
    // Cut inside the second pair: the first stays.
    fileimage::CFileImageAnalyser cut(record.data(), record.data() + record.size() - 3);
    // A failed Load is not rolled back. The model held both pairs from the read before, and is
    // left with just the one that was whole in the cut record.
    EXPECT_FALSE(loaded.Load(cut));
    EXPECT_EQ(loaded.GetAllData(), (Data{{"a", "1"}}));
    // A huge count in a short record ends with the record.
    fileimage::CFileImageMaker hostile;
    // The record is laid out by hand in the order Load reads: the name, the number of pairs, then
    // a key whose value is absent. Load has to fail when the bytes run out instead of going by the
    // count.
    hostile.WriteString("n");
    hostile.WriteInt32(0x7fffffff);
    hostile.WriteString("k");
    const std::vector<std::uint8_t> hostileRecord = hostile.GetImage();
    fileimage::CFileImageAnalyser hostileReader(hostileRecord.data(), hostileRecord.data() + hostileRecord.size());
    EXPECT_FALSE(loaded.Load(hostileReader));

    // The name is escaped like every EX string, so the text reads back.
    std::string text;
    ASSERT_TRUE(model.WriteEX("*\t", text));
    // WriteEX puts its first argument before each line. The pairs form one flat list of key,
    // value, key, value with a comma after the last too, and the line break inside a value becomes
    // a backslash and an n.
    EXPECT_EQ(text, platform::Utf8ToCp932("*\tユーザコンポーネント名 = \"say \\\"hi\\\" \\\\\"\r\n"
                                          "*\tデータ = [\"a\", \"1\", \"b\", \"two\\nlines\", ]\r\n"));
    widgettest::CEXNode node(text);
    CGUIUserComponentModel read;
    ASSERT_TRUE(read.ReadEX(node.Node()));
    EXPECT_EQ(read.GetName(), model.GetName());
    EXPECT_EQ(read.GetAllData(), model.GetAllData());
    std::string empty;
    ASSERT_TRUE(CGUIUserComponentModel().WriteEX("*\t", empty));
    EXPECT_EQ(empty, platform::Utf8ToCp932("*\tユーザコンポーネント名 = \"\"\r\n")) << "no data line";
}

// The EX list is flat, so only an even count can be split into pairs. With a repeated key the
// first value stays, the opposite of SetData, where the later one wins.
TEST(UserComponentModel, EXDataOfAnOddCountFailAndARepeatedKeyKeepsItsFirstValue)
{
    struct SCase {
        const char* data;
        bool read;
        Data expected;
    };
    const SCase cases[] = {
        {"[\"k\", \"v\", \"j\", ]", false, {}},
        {"[\"k\", \"v\", \"j\", \"w\", ]", true, {{"j", "w"}, {"k", "v"}}},
        {"[\"k\", \"v\", \"k\", \"w\", ]", true, {{"k", "v"}}},
    };
    for (const SCase& c : cases) {
        widgettest::CEXNode node(platform::Utf8ToCp932(std::string("*\tユーザコンポーネント名 = \"n\"\r\n*\tデータ = ") +
                                                        c.data + "\r\n"));
        CGUIUserComponentModel model;
        // "old" is in none of the expected maps: a read that fails on its data drops the earlier
        // pairs just as a good one does.
        model.SetData("old", "x");
        EXPECT_EQ(model.ReadEX(node.Node()), c.read) << c.data;
        // The name is taken even when the data are refused, so a false return can leave the model
        // changed.
        EXPECT_EQ(model.GetName(), "n");
        EXPECT_EQ(model.GetAllData(), c.expected) << c.data;
    }
}

TEST(UserComponent, TheContentPartGivesTheSizeAndTakesTheOriginMode)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.widgets = true;
    testsupport::CPartsFrameFixture frame(options);
    ASSERT_TRUE(frame.IsStarted());
    partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
    CGUIComponent* part = scene.GetComponent(10);
    part->SetType(CGUIUserComponentView::kKind, 1);
    part->EditModel().originMode = 5;
    // The cast is unchecked and holds only because SetType has just given the part this kind.
    auto& view = *static_cast<CGUIUserComponentView*>(part->GetView());
    // The size is asked of the view anew at each call, since the steps below change the content
    // between calls.
    const auto size = [&] {
        int w = 0, h = 0;
        view.GetSize(w, h, 1);
        return std::make_pair(w, h);
    };
    EXPECT_EQ(size(), std::make_pair(200, 200)) << "no content";
    part->EditModel().AppendChildNumber(0);
    EXPECT_EQ(size(), std::make_pair(200, 200)) << "a first number of 0";
    part->EditModel().EditChildNumbers() = {42};
    EXPECT_EQ(size(), std::make_pair(200, 200)) << "a part that does not exist";
    // FindComponent only looks. GetComponent would not do here, as it hands back a usable part for
    // numbers not set up before, like 10 above.
    EXPECT_EQ(scene.GetStack().GetList().FindComponent(42), nullptr) << "looking made nothing";

    // The first child number names the content, so 42 has to go before 11 is appended, or 11 would
    // come second.
    part->EditModel().EditChildNumbers().clear();
    CGUIComponent* panel = scene.GetComponent(11);
    panel->SetType(partsengine::CGUIPanelView::kKind, 1);
    static_cast<partsengine::CGUIPanelView*>(panel->GetView())->SetSize(300, 120);
    // The panel is joined to the part in two places, the tree of parts and the model's list of
    // child numbers.
    ASSERT_TRUE(part->GetTreeUnit().AddChild(11));
    part->EditModel().AppendChildNumber(11);
    frame.Update(16);
    EXPECT_EQ(size(), std::make_pair(300, 120));
    // The mode was set on the part before it had any content, and the panel has it after the
    // update without being told directly.
    EXPECT_EQ(panel->GetModel().originMode, 5);
}

} // namespace
