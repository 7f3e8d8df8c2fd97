// What a script asks of a widget's size or of a part built with a size keeps
// to one picture's budget (8192 x 8192 in area, 16384 a side): a size beyond
// it is refused with one log line naming it and nothing changes. The suite
// runs under the sanitizer's allocation limit of 300 MiB (see
// tests/CMakeLists.txt): a refused size that made its picture after all
// would end the run.
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIPartsView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

struct SSize {
    int width, height;
};

// The sizes beyond the budget, in area or a side, and the largest square
// within it.
constexpr SSize kRefused[] = {{8192, 8193}, {16384, 4097}, {65536, 1}, {1, 16385}};
constexpr SSize kTaken{8192, 8192};

std::string SizeText(const SSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

int LineCount(const std::string& log)
{
    return int(std::count(log.begin(), log.end(), '\n'));
}

class PictureBudgetFunctions : public WidgetScriptTest {
protected:
    SSize PartsSize(int part) { return {Call(97, {I(part), I(1)}).value, Call(98, {I(part), I(1)}).value}; }
    // Calls the function and answers the log it wrote.
    std::string Logged(unsigned function, std::vector<tarnvm::CHLLArg> arguments)
    {
        testing::internal::CaptureStderr();
        Call(function, std::move(arguments));
        return testing::internal::GetCapturedStderr();
    }
    partsengine::CGUIPartsView& View(int number) { return *Engine().GetMainScene().GetStack().GetPartsView(number); }
};

// Each widget's size setter: a size beyond the budget leaves the widget as
// it was, its pictures too, with one line naming the size; the largest
// within it is taken as today.
TEST_F(PictureBudgetFunctions, AWidgetSizeBeyondOnePictureIsRefusedWithOneLine)
{
    const struct {
        const char* widget;
        unsigned setter;
        SSize taken;
    } widgets[] = {{"button", 207, kTaken},
                   {"check box", 228, kTaken},
                   {"vertical scroll bar", 263, kTaken},
                   {"horizontal scroll bar", 302, kTaken},
                   {"text box", 341, kTaken},
                   {"list box", 373, kTaken},
                   {"combo box", 398, kTaken},
                   {"multi-line text box", 433, kTaken},
                   // Its buttons are as wide as it is high: see SpinBoxSizes.
                   {"spin box", 531, {16384, 2048}},
                   {"panel", 569, kTaken}};
    int part = 10;
    for (const auto& widget : widgets) {
        SCOPED_TRACE(widget.widget);
        ++part;
        Call(widget.setter, {I(part), I(40), I(30)});
        m_frame->Update(16);
        ASSERT_EQ(PartsSize(part).width, 40);
        ASSERT_EQ(PartsSize(part).height, 30);
        for (const SSize& size : kRefused) {
            SCOPED_TRACE(SizeText(size));
            const std::string log = Logged(widget.setter, {I(part), I(size.width), I(size.height)});
            EXPECT_EQ(LineCount(log), 1) << log;
            EXPECT_NE(log.find("a picture of " + SizeText(size) + " is refused"), std::string::npos) << log;
            m_frame->Update(16);
            EXPECT_EQ(PartsSize(part).width, 40);
            EXPECT_EQ(PartsSize(part).height, 30);
        }
        // Taken, and left unbuilt: its pictures would hold a gigabyte.
        EXPECT_EQ(Logged(widget.setter, {I(part), I(widget.taken.width), I(widget.taken.height)}), "");
        EXPECT_EQ(PartsSize(part).width, widget.taken.width);
        EXPECT_EQ(PartsSize(part).height, widget.taken.height);
        Call(0, {I(part)});
    }
}

// The sizes of a scroll bar's arrow buttons and of a combo box's list make
// pictures across the bar's width or the box's: held to the same budget.
TEST_F(PictureBudgetFunctions, ArrowButtonsAndDropDownListsKeepToTheBudget)
{
    const struct {
        const char* what;
        unsigned sizeSetter;  // the widget's size: width, height
        unsigned lengthSetter; // the length across it
        unsigned getter;
    } rows[] = {{"vertical scroll bar's previous button", 263, 264, 266},
                {"vertical scroll bar's next button", 263, 265, 267},
                {"horizontal scroll bar's previous button", 302, 303, 305},
                {"horizontal scroll bar's next button", 302, 304, 306},
                {"combo box's list", 398, 410, 412}};
    int part = 40;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The size across comes first for a vertical bar and a combo box,
        // second for a horizontal bar.
        const auto setSize = [&](int across) {
            const bool second = row.sizeSetter == 302;
            Call(row.sizeSetter, {I(part), I(second ? 100 : across), I(second ? across : 30)});
        };
        for (const SSize& size : kRefused) {
            // The widget itself cannot be as wide as 65536.
            if (size.width > 16384)
                continue;
            SCOPED_TRACE(SizeText(size));
            ++part;
            setSize(size.width);
            Call(row.lengthSetter, {I(part), I(20)});
            const std::string log = Logged(row.lengthSetter, {I(part), I(size.height)});
            EXPECT_EQ(LineCount(log), 1) << log;
            EXPECT_NE(log.find("a picture of " + SizeText(size) + " is refused"), std::string::npos) << log;
            EXPECT_EQ(Call(row.getter, {I(part)}), Result::Int(20));
            m_frame->Update(16);
            Call(0, {I(part)});
        }
        ++part;
        setSize(kTaken.width);
        EXPECT_EQ(Logged(row.lengthSetter, {I(part), I(kTaken.height)}), "");
        EXPECT_EQ(Call(row.getter, {I(part)}), Result::Int(kTaken.height));
        Call(0, {I(part)});
    }
}

// A construction program whose create command asks for a picture beyond
// the budget fails to build, at once or on the worker, with one line naming
// the size, and the picture shown stays; the largest within it is built.
TEST_F(PictureBudgetFunctions, APictureBuiltBeyondTheBudgetFailsAndThePictureStays)
{
    AddConstruction(5, CreateCommand(10, 10));
    ASSERT_EQ(Call(771, {I(5), I(1)}), Result::Bool(true));
    m_frame->Update(16);
    ISurface* shown = View(5).GetPictureSurface();
    ASSERT_NE(shown, nullptr);
    for (const int command : {0, 1}) {
        for (const unsigned build : {771u, 772u}) {
            for (const SSize& size : kRefused) {
                SCOPED_TRACE("command " + std::to_string(command) + ", function " + std::to_string(build) + ", " +
                             SizeText(size));
                Call(770, {I(5), I(1)});
                AddConstruction(5, CreateCommand(size.width, size.height, command));
                testing::internal::CaptureStderr();
                EXPECT_EQ(Call(build, {I(5), I(1)}), Result::Bool(false));
                Engine().GetConstructionSurfaceMaker().GetWorker().WaitAll();
                m_frame->Update(16);
                const std::string log = testing::internal::GetCapturedStderr();
                EXPECT_EQ(LineCount(log), 1) << log;
                EXPECT_NE(log.find("a picture of " + SizeText(size) + " is refused"), std::string::npos) << log;
                EXPECT_EQ(View(5).GetPictureSurface(), shown);
                EXPECT_EQ(PartsSize(5).width, 10);
                EXPECT_EQ(PartsSize(5).height, 10);
            }
        }
    }
    for (const int command : {0, 1}) {
        Call(770, {I(6), I(1)});
        AddConstruction(6, CreateCommand(kTaken.width, kTaken.height, command));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Call(771, {I(6), I(1)}), Result::Bool(true)) << command;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(PartsSize(6).width, kTaken.width);
        EXPECT_EQ(PartsSize(6).height, kTaken.height);
        // Let the gigabyte go before the next.
        Call(0, {I(6)});
    }
}

// A multi-line text box narrower than its scroll bar: the bar's thumb was
// worked out from a negative track and no content, and came out as wide as
// an int can hold, which no picture can be.
TEST_F(PictureBudgetFunctions, ANarrowMultiLineTextBoxDrawsEveryPictureItAsksFor)
{
    for (const SSize& size : {SSize{1, 100}, SSize{1, 16384}, SSize{10, 10}}) {
        SCOPED_TRACE(SizeText(size));
        EXPECT_EQ(Logged(433, {I(7), I(size.width), I(size.height)}), "");
        testing::internal::CaptureStderr();
        m_frame->Update(16);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
