// The scroll bar's save record by version, its EX text, and bars of both
// orientations through the parts state into a fresh engine.
#include "tests/parts/widgets/EXNode.h"
#include "tests/parts/widgets/ScrollbarFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "platform/TextCodec.h"
#include "tests/parts/widgets/PartsStateReload.h"

namespace {

using namespace scrollbartest;
using partsengine::CGUIComponent;
using partsengine::CGUIScrollbarModel;
using Bytes = std::vector<std::uint8_t>;

// Turns a model into its record bytes, which lets the tests compare two models by everything that
// Save writes. A failed Save is reported without ending the test, and the bytes written so far are
// still returned.
Bytes Saved(const CGUIScrollbarModel& model)
{
    fileimage::CFileImageMaker maker;
    EXPECT_TRUE(model.Save(maker));
    return maker.GetImage();
}

// The numbers all differ from one another, and so do the names, so two fields swapped between Save
// and Load, or between WriteEX and ReadEX, would change the result.
CGUIScrollbarModel SampleScrollbar()
{
    CGUIScrollbarModel model;
    model.length = 300;
    model.width = 12;
    model.prevSize = 0;
    model.nextSize = 14;
    model.total = 50;
    model.visible = 5;
    // Comes after total and visible because the position belongs to their range: 50 - 5 = 45, and
    // 45 x 0.25 = 11.25 gives the position 11 that the record test expects.
    model.SetScrollRate(0.25f);
    model.clickAmount = 3;
    model.SetCGName("cg");
    model.SetOverridePrevCGName("p");
    model.SetOverrideNextCGName("n");
    model.SetOverrideBarCGName("b");
    // Holds a backslash and a quote, the two characters that could end or alter a quoted string in
    // the EX text if they did not survive the round trip.
    model.SetOverrideBackgroundCGName("a\\b\"c");
    model.SetFlatName("flat");
    model.SetOverridePrevFlatName("fp");
    model.SetOverrideNextFlatName("fn");
    model.SetOverrideBarFlatName("fb");
    model.SetOverrideBackgroundFlatName("fa");
    model.totalLink = 7;
    model.visibleLink = 8;
    return model;
}

TEST(ScrollbarModel, TheRecordLoadsBackAndOlderVersionsLackOverridesFlatNameAndLinks)
{
    const Bytes record = Saved(SampleScrollbar());
    CGUIScrollbarModel loaded;
    fileimage::CFileImageAnalyser reader(record.data(), record.data() + record.size());
    ASSERT_TRUE(loaded.Load(40, reader));
    // Comparing records checks the saved fields at once, with no need for an equality operator on
    // the model.
    EXPECT_EQ(Saved(loaded), record);
    EXPECT_EQ(loaded.GetScrollPosition(), 11) << "trunc(45 x 0.25), stored as read";
    // Cuts the record at each length short of the whole, from 0 bytes up. A missing tail must make
    // Load fail, wherever it begins. Each cut gets a fresh model, so no values carry over from the
    // one before.
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        CGUIScrollbarModel model;
        fileimage::CFileImageAnalyser short_(record.data(), record.data() + cut);
        EXPECT_FALSE(model.Load(40, short_)) << "cut at " << cut;
    }

    // Version 12: the nine numbers, the CG name and the Flat name only.
    fileimage::CFileImageMaker old;
    // In record order: length, width, the two button sizes, total, visible and the position 11.
    // The rate and the click amount follow as the eighth and ninth numbers.
    for (int value : {300, 12, 0, 14, 50, 5, 11})
        old.WriteInt32(value);
    old.WriteFloat(0.25f);
    old.WriteInt32(3);
    old.WriteString("cg");
    old.WriteString("flat");
    const Bytes v12 = old.GetImage();
    // Starts from the filled sample instead of an empty model, which shows what an old record does
    // to fields it lacks: the links 7 and 8 are reset to 0, while the override names stay.
    CGUIScrollbarModel model = SampleScrollbar();
    fileimage::CFileImageAnalyser r12(v12.data(), v12.data() + v12.size());
    ASSERT_TRUE(model.Load(12, r12));
    EXPECT_EQ((std::vector<int>{model.totalLink, model.visibleLink}), (std::vector<int>{0, 0}));
    EXPECT_EQ(model.GetFlatName(), "flat");
    EXPECT_EQ(model.GetOverridePrevCGName(), "p") << "not in the record: kept";
    // Version 1 has no Flat name: "flat" is left over as extra bytes.
    CGUIScrollbarModel first;
    // The same bytes are read under another version number. Load succeeds although "flat" is never
    // read, so bytes left at the end are no error.
    fileimage::CFileImageAnalyser r1(v12.data(), v12.data() + v12.size());
    ASSERT_TRUE(first.Load(1, r1));
    EXPECT_EQ(first.GetFlatName(), "");
    EXPECT_EQ(first.GetCGName(), "cg");
}

TEST(ScrollbarModel, TheEXTextReadsBackAndMissingKeysReadAsZero)
{
    // A link is a part number in the model but a name in the text: 7 is written as "part7", and
    // skipping the four letters gives 7 again. Number 0 means no link and becomes an empty name.
    const auto nameOf = [](int number) { return number ? "part" + std::to_string(number) : std::string(); };
    const auto numberOf = [](const std::string& name) { return std::atoi(name.c_str() + 4); };
    std::string text;
    ASSERT_TRUE(CGUIScrollbarModel().WriteEX("\t", text, nameOf));
    // WriteEX produces code page 932, so the text is converted before it is compared with the
    // UTF-8 literals below.
    const std::string utf8 = platform::Cp932ToUtf8(text);
    EXPECT_EQ(utf8.substr(0, utf8.find("\r\n")), "\t長さ = 256");
    std::vector<std::string> lines;
    // Collects only lines that end in CR LF. Text after the last line end would not be counted, so
    // the 21 below are complete lines.
    for (std::size_t at = 0, end; (end = utf8.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(utf8.substr(at, end - at));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[9], "\tＣＧ名 = \"\"");
    EXPECT_EQ(lines[7], "\tスクロールレート = 0.000000");

    std::string sample;
    // Both writes use the same prefix, since the two texts are compared whole.
    ASSERT_TRUE(SampleScrollbar().WriteEX("*\t", sample, nameOf));
    widgettest::CEXNode node(sample);
    CGUIScrollbarModel read;
    read.ReadEX(node.Node(), numberOf);
    std::string again;
    ASSERT_TRUE(read.WriteEX("*\t", again, nameOf));
    EXPECT_EQ(again, sample);
    EXPECT_EQ(read.totalLink, 7);

    // A new model writes a length of 256, as seen above, so the zeros below show that a missing
    // key overwrites the default instead of keeping it.
    widgettest::CEXNode empty("");
    CGUIScrollbarModel missing;
    missing.ReadEX(empty.Node(), numberOf);
    EXPECT_EQ((std::vector<int>{missing.length, missing.width, missing.total, missing.visible, missing.clickAmount}),
              (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(missing.IsChanged());
}

// Both orientations through the parts state: the same bytes again and no
// Scroll or Created from the load.
TEST(ScrollbarStateRoundTrip, BarsOfBothKindsRoundTripWithoutReportingAScroll)
{
    Bytes image;
    {
        // The first engine lives only in this block. It is gone before the second one starts, so
        // the image is all that passes between them.
        testsupport::CPartsFrameFixture frame(ScrollbarOptions(false));
        ASSERT_TRUE(frame.IsStarted());
        partsengine::CGUIScene& scene = frame.Engine().GetMainScene();
        CGUIComponent* vertical = scene.GetComponent(10);
        vertical->SetType(CGUIScrollbarView::kVerticalKind, 1);
        Bar(vertical).GetModel().SetScrollPosition(40);
        // No part 99 is made here. The link has to survive as a bare number, whether or not it
        // leads to a part.
        Bar(vertical).GetModel().totalLink = 99;
        CGUIComponent* horizontal = scene.GetComponent(11);
        horizontal->SetType(CGUIScrollbarView::kHorizontalKind, 1);
        // For a horizontal bar the first number is the length: 180 long and 16 wide.
        Bar(horizontal).SetScreenSize(180, 16);
        Bar(horizontal).GetModel().SetScrollRate(0.75f);
        frame.Update(16);
        image = widgettest::SavePartsState(frame);
        ASSERT_FALSE(image.empty());
    }
    testsupport::CPartsFrameFixture fresh(ScrollbarOptions(false));
    ASSERT_TRUE(fresh.IsStarted());
    ASSERT_TRUE(widgettest::LoadPartsState(fresh, image));
    partsengine::CGUIScene& scene = fresh.Engine().GetMainScene();
    // A frame runs before the second save, so a value changed by the first layout after loading
    // would show up as differing bytes.
    fresh.Update(16);
    EXPECT_EQ(partsengine::MakePartsStateImage(fresh.Engine(), false), image) << "a second save gives the same bytes";
    EXPECT_EQ(scene.GetComponent(11)->GetKind(1), 3);
    EXPECT_FALSE(Bar(scene.GetComponent(11)).IsVertical());
    EXPECT_EQ(Bar(scene.GetComponent(10)).GetModel().GetScrollPosition(), 40);
    // The scene is asked for its list through a const accessor, but emptying the list needs write
    // access. Each pass removes the front message, and the loop ends when there is none left.
    auto& messages = const_cast<partsengine::CGUIMessageList&>(scene.GetMessagesConst());
    for (; messages.GetFront(); messages.RemoveFront()) {
        EXPECT_NE(messages.GetFront()->GetType(), partsengine::kEventScroll);
        EXPECT_NE(messages.GetFront()->GetType(), partsengine::kEventCreated);
    }
}

} // namespace
