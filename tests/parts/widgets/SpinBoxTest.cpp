// The spin box: clamping with the minimum first, stepping by buttons, keys
// and the wheel with Fixed after every step, typed text taken at once and
// rewritten when fixed, the sizes of its children, a closed input method,
// NaN refused, the decimals capped, its records, and sizes whose pictures
// pass one picture's budget refused.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/PartsStateReload.h"
#include "tests/parts/widgets/TextBoxFixture.h"
#include "tests/support/PeakAllocation.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/widgets/spinbox/GUISpinBoxView.h"
#include "parts/widgets/textbox/GUITextBoxView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace textboxtest;
using partsengine::CGUISpinBoxModel;
using partsengine::CGUISpinBoxView;

CGUISpinBoxView& Spin(CGUIComponent* part)
{
    return *static_cast<CGUISpinBoxView*>(part->GetView());
}

class SpinBoxFrame : public CTextBoxFrame {
protected:
    explicit SpinBoxFrame(bool gl = false) : CTextBoxFrame(gl) {}
    // A 150 x 31 spin box of part 10 at (10, 10).
    CGUIComponent* MakeSpin()
    {
        CGUIComponent* part = Scene().GetComponent(10);
        part->SetType(CGUISpinBoxView::kKind, 1);
        part->SetPos(10, 10);
        Spin(part).GetModel().SetSize(150, 31);
        Step();
        TakeMessages();
        return part;
    }
    std::string Text(CGUIComponent* part) { return Spin(part).GetTextBox()->GetModel().GetText(); }
};

TEST(SpinBoxModel, TheMinimumWinsAndNaNIsNeverTaken)
{
    CGUISpinBoxModel model;
    model.SetMinimum(10);
    model.SetMaximum(5);
    EXPECT_EQ(model.GetValue(), 10.0f);
    EXPECT_EQ(model.Clamp(7), 10.0f);
    CGUISpinBoxModel bounded;
    bounded.SetValue(7);
    bounded.SetMaximum(3);
    EXPECT_EQ(bounded.GetValue(), 3.0f);
    bounded.SetMinimum(9);
    EXPECT_EQ(bounded.GetValue(), 9.0f);
    for (auto set : {&CGUISpinBoxModel::SetValue, &CGUISpinBoxModel::SetMaximum, &CGUISpinBoxModel::SetMinimum,
                     &CGUISpinBoxModel::SetIncrement, &CGUISpinBoxModel::SetDefaultValue})
        (bounded.*set)(NAN);
    EXPECT_EQ(bounded.GetValue(), 9.0f);
    EXPECT_EQ(bounded.GetMaximum(), 3.0f);
    EXPECT_EQ(bounded.GetMinimum(), 9.0f);
    EXPECT_EQ(bounded.GetIncrement(), 1.0f);
    // A huge count of decimals is stored, shown capped.
    bounded.SetDecimals(2147483647);
    EXPECT_EQ(bounded.GetDecimals(), 2147483647);
    EXPECT_EQ(bounded.GetShownDecimals(), 1000);

    float value = 0;
    struct SRead {
        const char* text;
        bool read;
        float value;
    };
    for (const SRead& row : std::vector<SRead>{{"12", true, 12}, {" +1.5x", true, 1.5f}, {"-2e1", true, -20},
                                               {"abc", false, 0}, {"", false, 0}, {"nan", false, 0},
                                               {"1e99", true, INFINITY}}) {
        value = 0;
        EXPECT_EQ(partsengine::ReadSpinBoxNumber(row.text, value), row.read) << row.text;
        if (row.read) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }

    fileimage::CFileImageMaker maker;
    model.SetDecimals(3);
    model.SetCGName("S");
    model.Save(maker);
    const std::vector<std::uint8_t>& bytes = maker.GetImage();
    CGUISpinBoxModel loaded;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetImage(), bytes);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CGUISpinBoxModel damaged;
        fileimage::CFileImageAnalyser short_(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(damaged.Load(40, short_)) << cut;
    }
    std::string ex;
    model.WriteEX("*\t", ex);
    widgettest::CEXNode node(ex);
    CGUISpinBoxModel read;
    read.ReadEX(node.Node());
    std::string back;
    read.WriteEX("*\t", back);
    EXPECT_EQ(back, ex);
    widgettest::CEXNode empty("");
    read.ReadEX(empty.Node());
    EXPECT_EQ(read.GetMaximum(), FLT_MAX);
    EXPECT_EQ(read.GetMinimum(), -FLT_MAX);
    EXPECT_EQ(read.GetTextProperty().size, 16);
}

TEST_F(SpinBoxFrame, ItsChildrenFollowItsHeightAndTheInputMethodStaysClosed)
{
    inputString.OpenIME();
    CGUIComponent* part = MakeSpin();
    CGUISpinBoxView& spin = Spin(part);
    EXPECT_FALSE(inputString.IsIMEOpen());
    EXPECT_EQ(spin.GetTextBox()->GetModel().GetWidth(), 150 - 29);
    int w = 0, h = 0;
    spin.GetUpButton()->GetView()->GetSize(w, h, 1);
    EXPECT_EQ(w, 31);
    EXPECT_EQ(h, 15);
    spin.GetDownButton()->GetView()->GetSize(w, h, 1);
    EXPECT_EQ(h, 16);
    Click(20, 25);
    EXPECT_FALSE(inputString.IsIMEOpen()) << "focused, the input method stays closed";
    EXPECT_EQ(Text(part), "0");
    EXPECT_EQ(TextEvents(), std::vector<std::string>{}) << "a click on the box does not step";
}

TEST_F(SpinBoxFrame, StepsClampFormatAndFixAndTypedTextIsTakenAtOnce)
{
    CGUIComponent* part = MakeSpin();
    CGUISpinBoxView& spin = Spin(part);
    spin.GetModel().SetIncrement(0.5f);
    spin.GetModel().SetDecimals(2);
    spin.SetValue(1.0f);
    Step();
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Changed()"});
    Click(40, 25);
    input.wheelForward = 1;
    Step();
    input.wheelForward = 0;
    Step();
    EXPECT_EQ(Text(part), "1.50");
    EXPECT_EQ(TextEvents(), (std::vector<std::string>{"Fixed()", "Changed()"}));

    // At the bound a step still fixes; with increment 0 too.
    spin.GetModel().SetMaximum(2.0f);
    Click(10 + 150 - 5, 12);
    Click(10 + 150 - 5, 12);
    EXPECT_EQ(spin.GetModel().GetValue(), 2.0f);
    TakeMessages();
    Click(10 + 150 - 5, 12);
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Fixed()"});
    spin.GetModel().SetIncrement(0.0f);
    Click(10 + 150 - 5, 35);
    EXPECT_EQ(spin.GetModel().GetValue(), 2.0f);
    EXPECT_EQ(TextEvents(), std::vector<std::string>{"Fixed()"});

    // "12" over a maximum of 10: the value 10 at once, the text as typed
    // until it is fixed.
    spin.GetModel().SetMaximum(10.0f);
    spin.GetModel().SetDecimals(0);
    Click(20, 25);
    Chord(kCtrl, 'A');
    Key(kBackspace);
    Type("12");
    Step();
    EXPECT_EQ(spin.GetModel().GetValue(), 10.0f);
    EXPECT_EQ(Text(part), "12");
    Key(kEnter);
    EXPECT_EQ(Text(part), "10");
    // "abc" keeps the value, an empty text takes the default (clamped).
    Chord(kCtrl, 'A');
    Type("abc");
    Key(kEnter);
    EXPECT_EQ(Text(part), "10");
    spin.GetModel().SetDefaultValue(-4.0f);
    spin.GetModel().SetMinimum(-3.0f);
    Chord(kCtrl, 'A');
    Key(kBackspace);
    Key(kEnter);
    EXPECT_EQ(spin.GetModel().GetValue(), -3.0f);
    EXPECT_EQ(Text(part), "-3");
    // A step made NaN (0 x infinity) is not taken.
    spin.GetModel().SetIncrement(INFINITY);
    spin.Step(0);
    EXPECT_EQ(spin.GetModel().GetValue(), -3.0f);
}

class SpinBoxPixels : public SpinBoxFrame {
protected:
    SpinBoxPixels() : SpinBoxFrame(true) {}
};

// "1.50" in the white field, the two buttons at its right.
TEST_F(SpinBoxPixels, TheValueIsDrawnInItsFieldBesideTheButtons)
{
    CGUIComponent* part = MakeSpin();
    Spin(part).GetModel().SetDecimals(2);
    Spin(part).SetValue(1.5f);
    Step();
    const std::vector<std::uint8_t> pixels = buttontest::DrawFrame(frame, "spinbox-value");
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * buttontest::kWidth + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The field: grey frame, white inside, the digits in black at its left.
    EXPECT_EQ(at(10, 25), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(at(100, 25), (std::vector<int>{255, 255, 255}));
    int ink = 0;
    for (int y = 12; y < 39; ++y)
        for (int x = 12; x < 60; ++x)
            ink += at(x, y)[0] < 80 ? 1 : 0;
    EXPECT_GT(ink, 20) << "\"1.50\" is drawn";
    // The 31-wide buttons from the field's frame on: light faces, the
    // black arrow of the upper one, the lower one's dark edge at the bottom.
    EXPECT_EQ(at(140, 25), (std::vector<int>{240, 240, 240}));
    EXPECT_LT(at(145, 20)[0], 60);
    EXPECT_EQ(at(135, 40), (std::vector<int>{110, 110, 110}));
    EXPECT_EQ(at(161, 25), (std::vector<int>{0, 0, 0})) << "nothing past the buttons";
}

// A spin box's buttons are as wide as it is high and hold a picture in each
// of their states, so what it draws grows with the square of its height: a
// size whose pictures together pass one picture's budget is refused with
// one line, from a script's setter or a saved record, and the spin box,
// its pictures and its frames stay as they were, with nothing logged a
// frame while its value changes every frame. 100 x 8192 made six pictures
// of 128 MiB and held 1.19 GB.
TEST_F(SpinBoxPixels, ASizeWhosePicturesPassOnePictureIsRefusedWithOneLine)
{
    CGUIComponent* part = MakeSpin();
    CGUISpinBoxModel& model = Spin(part).GetModel();
    // An ordinary size is taken as ever, without a line.
    testing::internal::CaptureStderr();
    model.SetSize(120, 31);
    Step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int w = 0, h = 0;
    Spin(part).GetUpButton()->GetView()->GetSize(w, h, 1);
    EXPECT_EQ(w, 31);
    EXPECT_EQ(h, 15);
    EXPECT_EQ(Spin(part).GetTextBox()->GetModel().GetWidth(), 120 - 29);
    const std::vector<std::uint8_t> screen = buttontest::DrawFrame(frame, "spinbox-ordinary");
    const auto at = [&](const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * buttontest::kWidth + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The field's frame and inside, the buttons' light faces at its right
    // edge (89 to 120 from the part's place), nothing past them.
    EXPECT_EQ(at(screen, 10, 25), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(at(screen, 80, 25), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(at(screen, 110, 25), (std::vector<int>{240, 240, 240}));
    EXPECT_EQ(at(screen, 131, 25), (std::vector<int>{0, 0, 0}));

    const std::vector<std::uint8_t> image = partsengine::MakeScenePartImage(*part);
    // The record's size, then the font's type and size.
    const std::vector<std::uint8_t> record = {120, 0, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    const auto patched = [&](std::int32_t width, std::int32_t height) {
        const auto found = std::search(image.begin(), image.end(), record.begin(), record.end());
        EXPECT_NE(found, image.end());
        EXPECT_EQ(std::search(found + 1, image.end(), record.begin(), record.end()), image.end());
        std::vector<std::uint8_t> bytes = image;
        for (int i = 0; i < 8; ++i)
            bytes[std::size_t(found - image.begin() + i)] =
                std::uint8_t(std::uint32_t(i < 4 ? width : height) >> (8 * (i % 4)));
        return bytes;
    };
    const struct {
        const char* what;
        std::function<bool()> ask;
        bool answer;
        const char* line;
    } cases[] = {
        {"a script's 100 x 8192", [&] { model.SetSize(100, 8192); return true; }, true,
         "a spin box of 100 x 8192 is refused: its pictures would hold 201334778 pixels"},
        {"a script's 8192 x 8193", [&] { model.SetSize(8192, 8193); return true; }, true,
         "a picture of 8192 x 8193 is refused"},
        {"a script's 100 x 11586", [&] { model.SetSize(100, 11586); return true; }, true,
         "a spin box of 100 x 11586 is refused"},
        {"a record of 8192 x 8193", [&] { return widgettest::LoadPartsOne(frame, patched(8192, 8193), 10); }, false,
         "the record of part 10 cannot be read"},
        {"a record of 100 x 8192", [&] { return widgettest::LoadPartsOne(frame, patched(100, 8192), 10); }, false,
         "the record of part 10 cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool answer = !c.answer;
        testing::internal::CaptureStderr();
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
            answer = c.ask();
            for (int i = 1; i <= 5; ++i) {
                Spin(part).SetValue(float(i));
                Step();
            }
        });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (testsupport::CanCountAllocations()) {
            EXPECT_LT(peak, std::int64_t(700) << 20);
        }
        EXPECT_EQ(model.GetWidth(), 120);
        EXPECT_EQ(model.GetHeight(), 31);
        Spin(part).SetValue(0.0f);
        Step();
        EXPECT_TRUE(buttontest::DrawFrame(frame, "spinbox-refused") == screen) << "see spinbox-ordinary and -refused";
    }
    EXPECT_TRUE(widgettest::LoadPartsOne(frame, image, 10));
}

} // namespace
