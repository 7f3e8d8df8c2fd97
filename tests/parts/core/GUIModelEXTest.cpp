/*
 * Checks the text form of a model's properties in both directions. WriteEXText appends the
 * properties to a string line by line; PartNode parses such lines into a tree node, and ReadEX
 * fills a model from that node. Linked parts are numbers in the model and names in the text, so
 * each direction takes a function that translates, here NameOf and NumberOf. Debug mode is on
 * during each test, as a model keeps its comment only then.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsDebugMode.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/ModelSample.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIModel;

// Holds the reader a test creates and releases it in TearDown, so the node from PartNode can be
// used through the whole test body. There is room for one reader, so a test calls PartNode once.
class GUIModelEX : public ::testing::Test {
protected:
    void SetUp() override { partsengine::SetPartsDebugMode(true); }
    void TearDown() override
    {
        partsengine::SetPartsDebugMode(false);
        if (m_reader)
            m_reader->Release();
    }

    // The node of a tree "part" holding the lines (UTF-8, each under "*\t").
    IEXTreeReader* PartNode(const std::string& utf8Lines)
    {
        // The reader is given CP932 bytes, so the UTF-8 text of the tests is converted first.
        const std::string text = platform::Utf8ToCp932("part\n" + utf8Lines);
        m_reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size()));
        return m_reader ? m_reader->GetTree("part") : nullptr;
    }

private:
    IEXReader* m_reader = nullptr;
};

// The saved image serves to compare two models: equal bytes mean that every property in the record
// is equal.
std::vector<std::uint8_t> Saved(const CGUIModel& model)
{
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    return maker.GetImage();
}

std::string NameOf(int number)
{
    return "P" + std::to_string(number);
}

// Undoes NameOf: P40 gives 40. An empty name, a lone P or another first letter gives -1.
int NumberOf(const std::string& name)
{
    return name.size() > 1 && name[0] == 'P' ? std::stoi(name.substr(1)) : -1;
}

// Splits at each CR LF. Text behind the last one is kept but marked as unterminated, so a final
// line without its line end fails the comparison.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back("unterminated: " + text.substr(start));
    return lines;
}

TEST_F(GUIModelEX, EveryPropertyIsOneLineInTheTablesOrder)
{
    // The sample's user value, flags of input and saving, parent, children
    // and first two sounds are not written.
    const CGUIModel m = testsupport::ModelSample();
    // This line has to survive in front of the properties, which shows that WriteEXText appends to
    // the string.
    std::string text = "before\r\n";
    ASSERT_TRUE(m.WriteEXText("*\t", text, NameOf));
    // Compared as a whole, so the order counts as well as the text. Links appear under the names
    // NameOf makes, 40 as P40.
    const std::vector<std::string> expected = {
        "before",
        "*\t座標 = [1.500000, -2.000000, 3]",
        "*\t原点座標 = [4, 5]",
        "*\t原点座標モード = 5",
        "*\t上下反転 = 1",
        "*\t左右反転 = 1",
        "*\t表示 = 0",
        "*\tエディタ上表示 = 0",
        "*\tメッセージウィンドウ表示連動 = 1",
        "*\tメッセージウィンドウ視覚効果連動 = 1",
        "*\tアルファ = 128",
        "*\t加算色 = [1, 2, 3]",
        "*\t乗算色 = [250, 251, 252]",
        "*\t描画フィルタ = 2",
        "*\t拡大縮小 = [2.000000, 0.500000]",
        "*\t回転 = [90.000000, 0.000000, -45.000000]",
        "*\t表示領域 = [10, 11, 12, 13]",
        "*\tクリップ領域 = [1, 20, 21, 22, 23]",
        "*\tマージン = [30, 31, 32, 33]",
        "*\tアルファクリッパー = \"P40\"",
        "*\tオンカーソル表示連動 = \"P41\"",
        "*\tスクロールＸ座標連動 = \"P42\"",
        "*\tスクロールＹ座標連動 = \"P43\"",
        "*\tスクロールアルファ連動 = \"P44\"",
        "*\tチェックボックス表示連動 = \"P45\"",
        "*\tテクスチャフィルタリング = 0",
        "*\tテクスチャアドレッシング = 1",
        "*\tミップマップ = 1",
        "*\tクリック許可 = 1",
        "*\tオンカーソル透過 = 1",
        "*\tドラッグ = 1",
        "*\tスワイプ = 3",
        "*\t注視点更新 = 1",
        "*\tアンカー = [1, 0, 0, 1]",
        "*\tマウスカーソルピクセル判定 = 1",
        "*\tオンカーソル効果音 = \"on\"",
        "*\tクリック効果音 = \"say \\\"hi\\\"\"",
        "*\t座標をレートとして認識する = 1",
        "*\t更新のロック = 2",
        "*\tホイール有効 = 1",
        "*\tコメント = \"c\"",
        "*\tテクスチャサスペンド = 1",
        "*\tスピードアップ有効 = 0",
    };
    EXPECT_EQ(Lines(platform::Cp932ToUtf8(text)), expected);
}

TEST_F(GUIModelEX, WrittenTextReadsBackAsTheSameProperties)
{
    CGUIModel source = testsupport::ModelSample();
    std::string text;
    source.WriteEXText("*\t", text, NameOf);
    IEXTreeReader* node = PartNode(platform::Cp932ToUtf8(text));
    ASSERT_NE(node, nullptr);
    // Starts as a copy because the text leaves some fields out; the three values changed next can
    // only come back through ReadEX.
    CGUIModel back = source;
    back.SetAddColor(0, 0, 0);
    back.margin = {};
    back.SetComment("");
    ASSERT_TRUE(back.ReadEX(node, NumberOf));
    EXPECT_EQ(Saved(back), Saved(source));
    // What the text leaves out stays as it was.
    EXPECT_EQ(back.userValue, 7);
    EXPECT_EQ(back.GetChildNumbers(), (std::vector<int>{51, 52}));
    EXPECT_EQ(back.GetSoundNames()[0], "a");
}

TEST_F(GUIModelEX, MissingKeysReadAsZeroExceptTheTwoFlagsThatDefaultOn)
{
    IEXTreeReader* node = PartNode("*\t表示 = 2\n*\tクリップ領域 = [2, 1, 2, 3, 4]\n*\tドラッグ = 2\n"
                                   "*\tスワイプ = 7\n*\t更新のロック = 5\n*\tアンカー = [1, 2]\n");
    ASSERT_NE(node, nullptr);
    // Counts the lookups. The function would hand out 1, 2 and so on, so an unneeded call would
    // show.
    int asked = 0;
    CGUIModel m;
    ASSERT_TRUE(m.ReadEX(node, [&](const std::string&) { return ++asked; }));
    EXPECT_FALSE(m.shown);  // only 1 is true
    EXPECT_TRUE(m.shownInEditor);
    EXPECT_TRUE(m.speedUpEnabled);
    // A missing key does not mean a new model's default: the multiply colour becomes 0 instead of
    // 255 and the scale 0 instead of 1.
    EXPECT_EQ(m.multiplyColor, (partsengine::SPartsColor{0, 0, 0}));
    EXPECT_EQ(m.scaleX, 0.0f);
    EXPECT_EQ(m.scaleY, 0.0f);
    EXPECT_EQ(m.alpha, 0);
    EXPECT_EQ(m.originMode, 0);
    EXPECT_EQ(m.textureFiltering, 0);
    EXPECT_TRUE(m.clipEnabled);  // any value but 0
    EXPECT_EQ(m.clip, (partsengine::SPartsRect{1, 2, 3, 4}));
    EXPECT_FALSE(m.drag);
    EXPECT_EQ(m.swipe, 7);
    EXPECT_EQ(m.updateLock, 5);
    // The text gives 1 and 2: only 1 is on, and the two entries missing from the list are off.
    EXPECT_EQ(m.anchors, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(m.alphaClipperPart, 0);
    EXPECT_EQ(asked, 0);  // no link names to look up

    // No node at all reads as every key missing.
    CGUIModel none;
    ASSERT_TRUE(none.ReadEX(nullptr, NumberOf));
    EXPECT_FALSE(none.shown);
    EXPECT_TRUE(none.shownInEditor);
}

} // namespace
