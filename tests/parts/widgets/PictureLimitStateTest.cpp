// A parts-state image whose form, panel or construction part claims a
// picture beyond the surface limits is refused as damaged, before anything of that size is
// made, and the screen stays as it was (GL device, Mesa's llvmpipe). The
// suite runs with the sanitizer's allocation limit of 300 MiB (see
// tests/CMakeLists.txt): a picture of the claimed size would end the run.
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/GUIScene.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/form/GUIFormView.h"
#include "parts/widgets/panel/GUIPanelView.h"
#include "tests/parts/widgets/PartsStateReload.h"
#include "tests/support/PeakAllocation.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SurfacePng.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::CPartsFrameFixture;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kLimit = graphics::kMaxSurfaceSide;

CPartsFrameFixture::SOptions Options()
{
    CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    options.widgets = true;
    return options;
}

Bytes Ints(std::initializer_list<std::int32_t> values)
{
    Bytes bytes;
    for (const std::int32_t value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(std::uint32_t(value) >> (8 * i)));
    return bytes;
}

// The panel's record as MakePanel leaves it: its size and colour.
Bytes PanelRecord()
{
    return Ints({33, 17, 1, 2, 3, 250});
}

// The image with the int32 values written over the record that starts
// with the pattern, from the given offset into it.
Bytes Patched(const Bytes& image, const Bytes& pattern, std::size_t offset, const Bytes& values)
{
    const auto at = std::search(image.begin(), image.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, image.end());
    EXPECT_EQ(std::search(at + 1, image.end(), pattern.begin(), pattern.end()), image.end()) << "one record only";
    Bytes patched = image;
    if (at != image.end())
        std::copy(values.begin(), values.end(), patched.begin() + (at - image.begin()) + std::ptrdiff_t(offset));
    return patched;
}

class PartsStatePictureLimit : public ::testing::Test {
protected:
    PartsStatePictureLimit() : frame(Options()) {}
    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "the frame's components did not start (no GL context?)";
    }
    partsengine::CGUIComponent* Part(int number) { return frame.Engine().GetMainScene().GetComponent(number); }
    Bytes Shot(const std::string& name)
    {
        testsupport::CTestSurface shot(kWidth, kHeight);
        frame.Update(16);
        EXPECT_TRUE(frame.Draw(shot, 0x000000FF));
        testsupport::SaveSurfacePng(&shot, name);
        const std::uint8_t* first = shot.GetPixelAddress(0, 0);
        return {first, first + std::size_t(shot.GetPitch()) * kHeight};
    }
    // Part 30 made a panel of 33 x 17 in the colour (1, 2, 3, 250) at the
    // place; its record starts with PanelRecord().
    partsengine::CGUIPanelView& MakePanel(int x, int y)
    {
        Part(30)->SetType(partsengine::CGUIPanelView::kKind, 1);
        Part(30)->SetPos(float(x), float(y));
        auto& panel = *static_cast<partsengine::CGUIPanelView*>(Part(30)->GetView());
        panel.SetSize(33, 17);
        panel.SetColor(1, 2, 3, 250);
        return panel;
    }

    CPartsFrameFixture frame;
};

TEST_F(PartsStatePictureLimit, AFormOrPanelBeyondTheLimitIsRefusedAndTheScreenStays)
{
    // A form of 70 x 50 (its title bar grown by 7) and the panel.
    Part(20)->SetType(partsengine::CGUIFormView::kKind, 1);
    auto& form = *static_cast<partsengine::CGUIFormView*>(Part(20)->GetView());
    form.SetSize(70, 50);
    form.GetModel().SetTitleBarGrowth(7);
    MakePanel(60, 40);
    const Bytes screen = Shot("picture_limit_before");
    const Bytes image = widgettest::SavePartsState(frame);

    // The form record: close step, width, height, minimum, maximum, the
    // resizable flag, the growth.
    const Bytes formRecord = Ints({0, 70, 50, 50, 24, 2000, 2000});
    const Bytes panelRecord = PanelRecord();
    const struct {
        const char* what;
        Bytes image;
    } cases[] = {
        {"a form of 100000 x 100000", Patched(image, formRecord, 4, Ints({100000, 100000, 50, 24, 100000, 100000}))},
        {"a form one pixel wider than the limit (a picture of 1 GiB)",
         Patched(image, formRecord, 4, Ints({kLimit + 1, kLimit, 50, 24, kLimit + 1, kLimit}))},
        {"a form 2000 wide whose client area the growth makes 100000 high",
         Patched(Patched(image, formRecord, 29, Ints({-100000})), formRecord, 4, Ints({2000}))},
        {"a panel one pixel taller than the limit", Patched(image, panelRecord, 0, Ints({kLimit, kLimit + 1}))},
        {"a panel of 16384 x 16384 (a picture of 1 GiB)", Patched(image, panelRecord, 0, Ints({kLimit, kLimit}))},
        {"a panel of 8193 x 8193", Patched(image, panelRecord, 0, Ints({8193, 8193}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(widgettest::LoadPartsState(frame, c.image));
        EXPECT_TRUE(Shot("picture_limit_after") == screen) << "see the frames picture_limit_*";
        EXPECT_EQ(widgettest::SavePartsState(frame), image);
    }
    // Unpatched, the same image loads.
    EXPECT_TRUE(widgettest::LoadPartsState(frame, image));
    EXPECT_TRUE(Shot("picture_limit_reloaded") == screen);
}

// The single part's record of a panel patched to 16384 x 16384: refused with
// a line naming the size, the process never holding 300 MiB more for it.
TEST_F(PartsStatePictureLimit, APanelOfOneGigabyteThroughASinglePartIsRefused)
{
    partsengine::CGUIPanelView& panel = MakePanel(20, 10);
    const Bytes screen = Shot("picture_limit_part_before");
    const Bytes image = partsengine::MakeScenePartImage(*Part(30));
    const Bytes patched = Patched(image, PanelRecord(), 0, Ints({kLimit, kLimit}));

    bool loaded = true;
    testing::internal::CaptureStderr();
    const std::int64_t peak =
        testsupport::PeakAllocationGrowth([&] { loaded = widgettest::LoadPartsOne(frame, patched, 30); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_LT(peak, std::int64_t(300) << 20);
    EXPECT_NE(log.find("a picture of 16384 x 16384 is refused"), std::string::npos) << log;
    EXPECT_EQ(panel.GetModel().GetWidth(), 33);
    EXPECT_EQ(panel.GetModel().GetHeight(), 17);
    EXPECT_TRUE(Shot("picture_limit_part_after") == screen) << "see the frames picture_limit_part_*";
    EXPECT_TRUE(widgettest::LoadPartsOne(frame, image, 30));
}

// A construction part's saved program patched to create a picture of
// 16384 x 16384: refused with one line, the part and the screen as they were,
// the process never holding 300 MiB more for it.
TEST_F(PartsStatePictureLimit, AConstructionPartOfOneGigabyteThroughASinglePartIsRefused)
{
    Part(31)->SetPos(40.0f, 20.0f);
    partsengine::CGUIPartsView* view = Part(31)->EnsurePartsView();
    ASSERT_TRUE(view->CreateConstructionSurface(21, 13, 1));
    ASSERT_TRUE(view->AddConstructionFill(21, 13, 200, 30, 40));
    auto* sprite = static_cast<partsengine::CConstructionSprite*>(view->GetLLParts().GetSprite(1));
    ASSERT_TRUE(sprite->Build());
    const Bytes screen = Shot("picture_limit_construction_before");
    const Bytes image = partsengine::MakeScenePartImage(*Part(31));
    // The program's record count, then its create command (colour only)
    // and size.
    const Bytes patched = Patched(image, Ints({2, 1, 21, 13}), 8, Ints({kLimit, kLimit}));

    bool loaded = true;
    testing::internal::CaptureStderr();
    const std::int64_t peak =
        testsupport::PeakAllocationGrowth([&] { loaded = widgettest::LoadPartsOne(frame, patched, 31); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_LT(peak, std::int64_t(300) << 20);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("the record of part 31 cannot be read"), std::string::npos) << log;
    EXPECT_EQ(sprite->GetWidth(), 21);
    EXPECT_EQ(sprite->GetHeight(), 13);
    EXPECT_TRUE(Shot("picture_limit_construction_after") == screen)
        << "see the frames picture_limit_construction_*";
    EXPECT_TRUE(widgettest::LoadPartsOne(frame, image, 31));
    EXPECT_TRUE(Shot("picture_limit_construction_reloaded") == screen);
}

} // namespace
