// The check box: its record and EX text, its eight looks on the GL device
// against the plain looks' rules, the toggle a release makes and what the
// script hears of it, its label, button mode and CG size, and parts linked
// to its state.
#include "tests/parts/widgets/ButtonFixture.h"
#include "tests/parts/widgets/EXNode.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/Sprite.h"
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "platform/TextCodec.h"

namespace {

using namespace buttontest;
using widgettest::CEXNode;
using namespace plainreference;
using partsengine::CGUICheckBoxModel;
using partsengine::CGUICheckBoxView;
using Bytes = std::vector<std::uint8_t>;

// The spot where these tests put their check box. The pixel helpers below read from the same two
// constants, so a box made elsewhere would be compared at the wrong place.
constexpr int kX = 20;
constexpr int kY = 30;

// Gives the whole model as bytes, so two models can be compared in one step instead of field by
// field. A failed Save() is reported, but the bytes written up to then are still returned.
Bytes Saved(const CGUICheckBoxModel& model)
{
    fileimage::CFileImageMaker maker;
    EXPECT_TRUE(model.Save(maker));
    return maker.GetImage();
}

// A model whose neighbouring fields hold different values, so that two fields swapped in a reader
// or writer show up. OldRecord() repeats some of these values as literals and the EX test spells
// them all out, so a change here has to be made there too.
CGUICheckBoxModel Sample()
{
    CGUICheckBoxModel model;
    model.SetSize(30, 20);
    model.SetEnabled(false);
    model.SetChecked(true);
    // 300 and -4 lie outside 0 to 255 on purpose: the record and the EX text are both expected to
    // carry them unclamped.
    model.SetButtonColor(300, -4, 17);
    model.SetTextProperty(textsurface::CTextSurfaceProperty(3, 20, 1, 2, 3, 1.5f, 2.25f, 4, 5, 6));
    model.SetCGName("cg");
    model.SetOverrideCGName("ocg");
    model.SetOverrideCheckedCGName("occg");
    model.SetFlatName("flat");
    model.SetOverrideFlatName("of");
    model.SetOverrideCheckedFlatName("ocf");
    // Backslash, line feed and quote are the characters the EX text has to escape; the EX test
    // expects them as \\, \n and \" in the written line.
    model.SetText("a\\b\nc\"d");
    model.SetTextPosition(12);
    model.SetButtonMode(true);
    model.SetCharSpacing(-2);
    model.SetLineSpacing(7);
    return model;
}

// The record as an older program wrote it: no enabled byte below version
// 16, no override names below 37.
Bytes OldRecord(const CGUICheckBoxModel& m, int version)
{
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(m.GetWidth());
    maker.WriteInt32(m.GetHeight());
    // The enabled byte sits between the size and the checked byte, so a reader that expects it in
    // a version 15 record would take the checked byte for it and shift all that follows.
    if (version >= 16)
        maker.WriteBool(m.IsEnabled());
    maker.WriteBool(m.IsChecked());
    // After the button colour come the literals of Sample()'s text property: type 3, size 20, then
    // the colour 1, 2, 3 in reverse order. The function therefore fits just models that carry that
    // text property.
    for (int v : {m.GetButtonColorR(), m.GetButtonColorG(), m.GetButtonColorB(), 3, 20, 3, 2, 1})
        maker.WriteInt32(v);
    maker.WriteFloat(1.5f);
    maker.WriteFloat(2.25f);
    // The edge colour 4, 5, 6 is stored in reverse too, like the font colour above.
    for (int v : {6, 5, 4})
        maker.WriteInt32(v);
    maker.WriteString(m.GetCGName());
    // The override names are not one block at the end: the CG pair follows the CG name and the
    // flat pair the flat name. An older record thus lacks bytes in two separate places.
    if (version >= 37) {
        maker.WriteString(m.GetOverrideCGName());
        maker.WriteString(m.GetOverrideCheckedCGName());
    }
    maker.WriteString(m.GetFlatName());
    if (version >= 37) {
        maker.WriteString(m.GetOverrideFlatName());
        maker.WriteString(m.GetOverrideCheckedFlatName());
    }
    maker.WriteString(m.GetText());
    maker.WriteInt32(m.GetTextPosition());
    maker.WriteBool(m.IsButtonMode());
    maker.WriteInt32(m.GetCharSpacing());
    maker.WriteInt32(m.GetLineSpacing());
    return maker.GetImage();
}

TEST(CheckBoxModel, RecordsOfEachVersionLoadAndEveryCutFails)
{
    const CGUICheckBoxModel sample = Sample();
    const Bytes record = Saved(sample);
    // Version 40 passes both version checks in OldRecord(), so this holds the layout written by
    // hand there against what Save() really writes.
    EXPECT_EQ(OldRecord(sample, 40), record) << "the current record writes every field";
    CGUICheckBoxModel loaded;
    // The flag is cleared first so that IsChanged() below can be true just because Load() set it.
    loaded.ClearChanged();
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    EXPECT_TRUE(loaded.IsChanged());
    EXPECT_EQ(Saved(loaded), record);

    // Version 36 has no overrides; version 15 no enabled byte either, and
    // the box stays enabled.
    for (int version : {36, 15}) {
        const Bytes old = OldRecord(sample, version);
        CGUICheckBoxModel model;
        fileimage::CFileImageAnalyser oldReader(old.data(), old.data() + old.size());
        ASSERT_TRUE(model.Load(version, oldReader)) << version;
        // The sample is disabled. Version 36 stores that byte, so false is expected (36 < 16 is
        // false); version 15 has no such byte and the box keeps its default, true.
        EXPECT_EQ(model.IsEnabled(), version < 16) << version;
        EXPECT_TRUE(model.IsChecked());
        // The two names are joined so that one comparison covers both: the sum is empty only if
        // each part is.
        EXPECT_EQ(model.GetOverrideCGName() + model.GetOverrideCheckedFlatName(), "");
        EXPECT_EQ(model.GetFlatName(), "flat");
        EXPECT_EQ(model.GetText(), sample.GetText());
        // Line spacing is the last field of the record, so a correct 7 also shows that the fields
        // before it were read at their right lengths.
        EXPECT_EQ(model.GetLineSpacing(), 7);
    }

    // Tries each prefix from no bytes up to one byte short of the full record. Each cut gets a new
    // model, so nothing read in one pass can help the next.
    for (std::size_t size = 0; size < record.size(); ++size) {
        CGUICheckBoxModel cut;
        fileimage::CFileImageAnalyser cutReader(record.data(), record.data() + size);
        EXPECT_FALSE(cut.Load(40, cutReader)) << size;
    }
}

TEST(CheckBoxModel, TheEXTextReadsBackLineForLineAndMissingKeysGiveTheDefaultBox)
{
    const CGUICheckBoxModel sample = Sample();
    std::string text;
    ASSERT_TRUE(sample.WriteEX("*\t", text));
    // The literal is converted because WriteEX() gives CP932 text. It also fixes the format: flags
    // as 0 or 1, floats with six decimals, lines ended by CR LF, and the prefix repeated on each
    // line.
    const std::string expected = platform::Utf8ToCp932(
        "*\tサイズ = [30, 20]\r\n*\t有効状態 = 0\r\n*\tチェック状態 = 1\r\n*\tボタンの色 = [300, -4, 17]\r\n"
        "*\tフォントタイプ = 3\r\n*\tフォントサイズ = 20\r\n*\tフォント色 = [1, 2, 3]\r\n"
        "*\tフォント太さ = 1.500000\r\n*\tフォント縁取り = 2.250000\r\n*\tフォント縁取り色 = [4, 5, 6]\r\n"
        "*\tＣＧ名 = \"cg\"\r\n*\t上書きＣＧ名 = \"ocg\"\r\n*\t上書きチェックＣＧ名 = \"occg\"\r\n"
        "*\tフラット名 = \"flat\"\r\n*\t上書きフラット名 = \"of\"\r\n*\t上書きチェックフラット名 = \"ocf\"\r\n"
        "*\tテキスト = \"a\\\\b\\nc\\\"d\"\r\n*\tテキスト位置 = 12\r\n*\tボタンモード = 1\r\n*\t文字間隔 = -2\r\n"
        "*\t行間隔 = 7\r\n");
    EXPECT_EQ(text, expected);
    CEXNode node(text);
    CGUICheckBoxModel read;
    read.ReadEX(node.Node());
    // Comparing saved records checks each stored field at once, including those the test does not
    // name.
    EXPECT_EQ(Saved(read), Saved(sample));

    // Text is the one key present here, so the values checked below must come from the defaults
    // for missing keys.
    CEXNode empty("*\t" + platform::Utf8ToCp932("テキスト = \"x\"") + "\r\n");
    CGUICheckBoxModel bare;
    bare.ClearChanged();
    bare.ReadEX(empty.Node());
    EXPECT_TRUE(bare.IsEnabled());
    EXPECT_FALSE(bare.IsChecked());
    EXPECT_FALSE(bare.IsButtonMode());
    EXPECT_EQ((std::vector<int>{bare.GetWidth(), bare.GetHeight(), bare.GetButtonColorR(), bare.GetTextPosition(),
                                bare.GetTextProperty().size}),
              (std::vector<int>{16, 16, 200, 4, 16}));
    EXPECT_EQ(bare.GetTextProperty().color, (SColor{255, 255, 255, 255})) << "white text";
    EXPECT_TRUE(bare.IsChanged());
}

TEST(CheckBoxModel, PictureNamesTakeTheOverridesAndNeedTheWidgetsOwnName)
{
    // Only the base name is converted to CP932; the suffix constant is appended as it stands.
    const auto n = [](const char* base, const char* suffix) { return platform::Utf8ToCp932(base) + suffix; };
    CGUICheckBoxModel model;
    // An override alone gives no picture: while the widget's own CG name is empty the result stays
    // empty, although "O" is set.
    model.SetOverrideCGName("O");
    EXPECT_EQ(model.GetCGPictureName(CGUICheckBoxModel::kNormal), "") << "no CG name, no picture";
    model.SetCGName("N");
    model.SetFlatName("F");
    model.SetOverrideCheckedFlatName("Q");
    // The names are worked out while the table is built, before the checked CG override is set
    // further down. The override "O" replaces "N" for the unchecked box only: the checked name
    // still starts from "N" and adds the check part. Likewise "Q" counts for the checked flat
    // name, while the unchecked one keeps "F".
    const struct {
        std::string name, expected;
    } rows[] = {
        {model.GetCGPictureName(CGUICheckBoxModel::kNormal), n("O", partsengine::kSuffixNormal)},
        {model.GetCheckedCGPictureName(CGUICheckBoxModel::kDown), n("N／チェック", partsengine::kSuffixDown)},
        {model.GetFlatPictureName(CGUICheckBoxModel::kOnCursor), n("F", partsengine::kSuffixOnCursor)},
        {model.GetCheckedFlatPictureName(CGUICheckBoxModel::kDisabled), n("Q", partsengine::kSuffixDisabled)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.name, row.expected);
    // With its own override the checked name drops both "N" and the check part and becomes "P"
    // plus the suffix.
    model.SetOverrideCheckedCGName("P");
    EXPECT_EQ(model.GetCheckedCGPictureName(CGUICheckBoxModel::kNormal), n("P", partsengine::kSuffixNormal));
}

// The cast is not checked at run time, so the part must already have been given the check box kind
// by SetType(), and the reference must not be used after the part changes to another kind.
CGUICheckBoxView& Box(CGUIComponent* part)
{
    return *static_cast<CGUICheckBoxView*>(part->GetView());
}

// A frame with the CGs "C／通常" (20 x 20), "C／チェック／通常" and "O／通常"
// (20 x 20 each) of their own colours.
CPartsFrameFixture::SOptions CheckBoxOptions(bool gl)
{
    CPartsFrameFixture::SOptions options = ButtonOptions(gl);
    const std::string checked = platform::Utf8ToCp932("C／チェック");
    // Red, green and blue fills let one solid comparison tell which CG was drawn. The three added
    // here all have the normal suffix, so the other states of "C" get no picture from this list.
    options.cgs.push_back({Named("C", partsengine::kSuffixNormal), partstest::SolidPicture(20, 20, 200, 20, 20)});
    options.cgs.push_back({checked + partsengine::kSuffixNormal, partstest::SolidPicture(20, 20, 20, 200, 20)});
    options.cgs.push_back({Named("O", partsengine::kSuffixNormal), partstest::SolidPicture(20, 20, 20, 20, 200)});
    return options;
}

class CheckBoxPixels : public CButtonFrame {
protected:
    CheckBoxPixels() : CButtonFrame(CheckBoxOptions(true)) {}

    // Makes a part into a check box and places it. The type has to be set before Box() is used,
    // because the cast there relies on it.
    CGUIComponent* MakeCheckBox(int number, float x, float y, const std::string& text)
    {
        CGUIComponent* part = Scene().GetComponent(number);
        part->SetType(CGUICheckBoxView::kKind, 1);
        part->SetPos(x, y);
        // The user value comes back in the script messages after the part number, as in "10/77
        // Created()".
        part->EditModel().userValue = 77;
        Box(part).GetModel().SetText(text);
        return part;
    }
    // The box's top: the box is centred on the widget's height.
    int BoxTop(CGUIComponent* part, int boxHeight = 16) { return kY + Box(part).GetHeight(1) / 2 - boxHeight / 2; }
    // The frame drawn and kept as a PNG.
    testsupport::CTestSurface& Shot(const std::string& name)
    {
        EXPECT_TRUE(frame.Draw(shot, 0xFF000000));
        SaveFramePng(shot, name);
        return shot;
    }
    // Draws the current frame and counts the pixels unlike the reference, so 0 means an exact
    // match. It does not advance the engine, which is why the tests call Step() between a change
    // and this check.
    int Differing(CGUIComponent* part, const std::string& name, const CReference& look)
    {
        Shot(name);
        return CountDiffering(shot, kX, BoxTop(part, look.height), look.pixels, look.width, look.height);
    }
    // The label's white pixels right of a 16-pixel box in the last shot.
    int LabelInk()
    {
        // Scans x 36 to 79 and y 30 to 53. The threshold is strictly above 200, so a plain 200
        // grey does not count as ink.
        int ink = 0;
        for (int y = kY; y < kY + 24; ++y)
            for (int x = kX + 16; x < kX + 60; ++x)
                ink += shot.GetPixelAddress(x, y)[0] > 200;
        return ink;
    }

    testsupport::CTestSurface shot{kWidth, kHeight};
};

TEST_F(CheckBoxPixels, AReleaseOverItTogglesItAndTheScriptHearsTheNewState)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "Go");
    Step();
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{"10/77 Created()"});
    const SRGB grey{200, 200, 200};
    EXPECT_EQ(Differing(box, "checkbox-normal", Look(EBody::kNormal, EFigure::kNone, 16, 16, grey)), 0);
    // Reads the surface that Differing() has just filled, so it must stay after that call.
    EXPECT_GT(LabelInk(), 10) << "white label right of the box";
    input.MoveTo(kX + 5, BoxTop(box) + 5);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-on-cursor", Look(EBody::kOnCursor, EFigure::kNone, 16, 16, grey)), 0);
    input.Hold(kLeft);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-pressed", Look(EBody::kPressed, EFigure::kNone, 16, 16, grey)), 0);
    // Throws away what hovering and pressing sent, so the messages taken after the release belong
    // to the release.
    TakeMessages();
    input.Release(kLeft);
    Step();
    std::vector<std::string> messages = TakeMessages(10);
    // Counts one message instead of comparing the list, since the release may send others as well.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "10/77 ChangedFlg(1)"), 1)
        << ::testing::PrintToString(messages);
    EXPECT_TRUE(Box(box).IsChecked());
    Step();
    EXPECT_EQ(Differing(box, "checkbox-checked-on-cursor", Look(EBody::kOnCursor, EFigure::kCheck, 16, 16, grey)),
              0);
    // The cursor was still over the box, which kept the on-cursor body. Moving it away shows the
    // normal body with the check mark.
    input.MoveTo(200, 90);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-checked", Look(EBody::kNormal, EFigure::kCheck, 16, 16, grey)), 0);

    // A second click unchecks it; the script's own change is told too, the
    // same state again is not.
    input.MoveTo(kX + 5, BoxTop(box) + 5);
    Step();
    input.Hold(kLeft);
    Step();
    input.Release(kLeft);
    Step();
    // The second click has already unchecked the box, so setting false changes nothing and must
    // send nothing; setting true is the one real change. Hence the expected pair: 0 from the
    // click, 1 from this call.
    Box(box).SetCheckState(false);
    Box(box).SetCheckState(true);
    messages.clear();
    for (const std::string& m : TakeMessages(10))
        if (m.find("ChangedFlg") != std::string::npos)
            messages.push_back(m);
    EXPECT_EQ(messages, (std::vector<std::string>{"10/77 ChangedFlg(0)", "10/77 ChangedFlg(1)"}));
}

TEST_F(CheckBoxPixels, ADisabledCheckBoxShowsItsDisabledLookAndKeepsItsState)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "");
    Box(box).GetModel().SetEnabled(false);
    Step();
    // One reference serves both shots, because neither hovering nor pressing may change the look
    // of a disabled box.
    const CReference disabled = Look(EBody::kDisabled, EFigure::kNone, 16, 16, {200, 200, 200});
    EXPECT_EQ(Differing(box, "checkbox-disabled", disabled), 0);
    input.MoveTo(kX + 5, BoxTop(box) + 5);
    Step();
    input.Hold(kLeft);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-disabled-pressed", disabled), 0);
    input.Release(kLeft);
    Step();
    Box(box).SetCheckState(true);
    // The view's SetCheckState() leaves a disabled box alone, even when the script calls it.
    EXPECT_FALSE(Box(box).IsChecked());
    for (const std::string& m : TakeMessages(10)) {
        EXPECT_EQ(m.find("ChangedFlg"), std::string::npos) << m;
        EXPECT_EQ(m.find("MouseClick"), std::string::npos) << m;
    }
    // Setting the state on the model goes past that rule, which is how the test gets a box that is
    // both disabled and checked.
    Box(box).GetModel().SetChecked(true);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-checked-disabled",
                        Look(EBody::kDisabled, EFigure::kCheck, 16, 16, {200, 200, 200})),
              0);
}

TEST_F(CheckBoxPixels, HoveringTheLabelLightsTheBox)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "Label");
    Step();
    // This is 10 pixels to the right of the 16-pixel box, so the cursor is on the label and not on
    // the box itself, yet the box must take the on-cursor body.
    input.MoveTo(kX + 16 + 10, BoxTop(box) + 6);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-label-hover", Look(EBody::kOnCursor, EFigure::kNone, 16, 16, {200, 200, 200})),
              0);
}

TEST_F(CheckBoxPixels, ButtonModeDrawsTheLabelInTheBoxAndTheCheckedLookIsPressed)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "Go");
    CGUICheckBoxModel& model = Box(box).GetModel();
    model.SetButtonMode(true);
    model.SetSize(80, 24);
    model.SetTextPosition(5);
    Step();
    EXPECT_FALSE(Box(box).GetTextChild()->GetModel().shown) << "no label beside the box";
    int width = 0, height = 0;
    Box(box).GetSize(width, height, 1);
    EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{80, 24}));
    int x = 0, y = 0;
    // The label's place comes from the push button's own rule, here with text position 5 in an 80
    // x 24 area. The results x and y are used by the lambda below, so they must be set before it
    // is called.
    CGUIButtonView::PlaceText(model.GetTextProperty(), "Go", 0, 0, 5, 80, 24, x, y);
    // The figure stays kNone even for the checked state: in button mode the pressed body alone
    // tells that the box is checked.
    const auto look = [&](EBody body) {
        CReference ref = Look(body, EFigure::kNone, 80, 24, {200, 200, 200});
        ref.pixels = WithText(ref.pixels, 80, 24, "Go", model.GetTextProperty(), x, y);
        return ref;
    };
    EXPECT_EQ(Differing(box, "checkbox-button-mode", look(EBody::kNormal)), 0);
    Box(box).SetCheckState(true);
    Step();
    EXPECT_EQ(Differing(box, "checkbox-button-mode-checked", look(EBody::kPressed)), 0);
}

TEST_F(CheckBoxPixels, TheNormalCGGivesTheBoxItsSizeAndTheCheckedCGsFollowTheirNames)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "");
    CGUICheckBoxModel& model = Box(box).GetModel();
    model.SetCGName("C");
    Step();
    // The test never sets a size; the 20 x 20 replaces the default 16 x 16 and comes from the CG
    // once a step has run.
    EXPECT_EQ((std::vector<int>{model.GetWidth(), model.GetHeight()}), (std::vector<int>{20, 20}));
    EXPECT_EQ((std::vector<int>{Box(box).GetCGWidth(), Box(box).GetWidth(1)}), (std::vector<int>{20, 20}));
    // The box itself is drawn by a child part. Its state 1 is the normal look, and the CG name
    // held there tells which picture was picked.
    partsengine::CGUIPartsView* child = Box(box).GetMainChild()->GetPartsView();
    EXPECT_EQ(child->GetCGName(1), Named("C", partsengine::kSuffixNormal));
    EXPECT_EQ(CountDiffering(Shot("checkbox-cg"), kX, kY, Solid(20, 20, 200, 20, 20), 20, 20), 0);
    Box(box).SetCheckState(true);
    Step();
    EXPECT_EQ(child->GetCGName(1), platform::Utf8ToCp932("C／チェック") + partsengine::kSuffixNormal);
    EXPECT_EQ(CountDiffering(Shot("checkbox-cg-checked"), kX, kY, Solid(20, 20, 20, 200, 20), 20, 20), 0);
    model.SetOverrideCheckedCGName("O");
    Step();
    EXPECT_EQ(child->GetCGName(1), Named("O", partsengine::kSuffixNormal));
    // States without their CG are drawn at the CG's size.
    EXPECT_EQ(child->GetKind(2), partsengine::kSpriteConstruction);
    EXPECT_EQ(child->GetWidth(2), 20);
}

TEST_F(CheckBoxPixels, APartLinkedToACheckBoxShowsOnlyWhileItIsChecked)
{
    CGUIComponent* box = MakeCheckBox(10, kX, kY, "");
    CGUIComponent* linked = Scene().GetComponent(11);
    ASSERT_TRUE(linked->EnsurePartsView()->SetCG(Named("M", partsengine::kSuffixNormal), 0, 1));
    linked->SetPos(100, 40);
    linked->EditModel().checkBoxShowLink = 10;
    Step();
    EXPECT_FALSE(linked->GetCheckBoxLinkVisible());
    // The probe lies 20 pixels right of and 10 below the linked part's position. It reads the
    // black background while the part is hidden and the CG's 160 once it is shown.
    EXPECT_EQ(Shot("checkbox-link-hidden").GetPixelAddress(120, 50)[0], 0);
    Box(box).SetCheckState(true);
    Step();
    EXPECT_TRUE(linked->GetCheckBoxLinkVisible());
    EXPECT_EQ(Shot("checkbox-link-shown").GetPixelAddress(120, 50)[0], 160);
    // A link to a part that is no check box, or to none, always shows.
    linked->EditModel().checkBoxShowLink = 99;
    EXPECT_TRUE(linked->GetCheckBoxLinkVisible());
    // Part 10 still exists but is now a button, so a link to it no longer depends on any check
    // state.
    box->SetType(CGUIButtonView::kKind, 1);
    linked->EditModel().checkBoxShowLink = 10;
    EXPECT_TRUE(linked->GetCheckBoxLinkVisible());
}

} // namespace
