/*
 * Checks a model's defaults, its setters and the binary record it is stored in. Saved writes a
 * model to a byte image and Load reads an image as a given version, so whole models can be
 * compared as bytes. The newest record is spelled out by hand in SampleSegments, and records of
 * older versions come from SampleRecord. Debug mode has to be on while the sample is built, as its
 * comment would otherwise be dropped.
 */
#include "data/exfile/EXReaderCreators.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsDebugMode.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/ModelRecords.h"
#include "tests/parts/core/ModelSample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIModel;
using Bytes = std::vector<std::uint8_t>;

// Debug mode is a program-wide switch; each test says what it wants.
class GUIModel : public ::testing::Test {
protected:
    void SetUp() override { partsengine::SetPartsDebugMode(true); }
    void TearDown() override { partsengine::SetPartsDebugMode(false); }
};

Bytes Saved(const CGUIModel& model)
{
    fileimage::CFileImageMaker maker;
    model.Save(maker);
    return maker.GetImage();
}

// Gives the reader exactly the bytes of the image, from the first to one past the last, so a
// record cut short runs out of data and the result is false.
bool Load(CGUIModel& model, int version, const Bytes& image)
{
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    return model.Load(version, reader);
}

CGUIModel Sample()
{
    return testsupport::ModelSample();
}

// The sample's record, one field group per segment, so that older records
// can be made by leaving groups out or adding the bytes they skip.
struct SSegment {
    // Only for people reading the table; Join uses the bytes alone.
    const char* name;
    Bytes bytes;
};

// One entry per field group, in the order Save writes them. The bytes are constants and not output
// of Save, so a change to the format shows as a difference. A new field needs its bytes at the
// matching place here, and the fixed offsets in ADamagedRecordFailsAndChangesNothing move if it
// comes before them.
std::vector<SSegment> SampleSegments()
{
    return {
        {"user value", {7, 0, 0, 0}},
        {"input", {0}},
        {"savable, look held", {1, 1}},
        {"x, y, z", {0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 3, 0, 0, 0}},
        {"origin", {4, 0, 0, 0, 5, 0, 0, 0}},
        {"origin mode", {5, 0, 0, 0}},
        {"flips", {1, 1}},
        {"shown", {0}},
        {"shown in editor", {0}},
        {"message window links", {1, 1}},
        {"alpha, colours, filter", {128, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                                    250, 0, 0, 0, 251, 0, 0, 0, 252, 0, 0, 0, 2, 0, 0, 0}},
        {"scale, rotation", {0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0xB4, 0x42, 0, 0, 0, 0, 0, 0, 0x34, 0xC2}},
        {"display area", {10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0}},
        {"clip", {1, 20, 0, 0, 0, 21, 0, 0, 0, 22, 0, 0, 0, 23, 0, 0, 0}},
        {"margin, links, texture", {30, 0, 0, 0, 31, 0, 0, 0, 32, 0, 0, 0, 33, 0, 0, 0, 40, 0, 0, 0, 41, 0, 0, 0,
                                    42, 0, 0, 0, 43, 0, 0, 0, 44, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"mipmap", {1}},
        {"tree", {50, 0, 0, 0, 2, 0, 0, 0, 51, 0, 0, 0, 52, 0, 0, 0}},
        {"click, transparent, drag, swipe", {1, 1, 1, 3}},
        {"gaze, anchors", {1, 1, 0, 0, 1}},
        {"pixel hit, rates", {1, 1}},
        {"update lock", {2, 0, 0, 0}},
        {"wheel", {1}},
        {"sounds", {'a', 0, 0, 'o', 'n', 0, 's', 'a', 'y', ' ', '"', 'h', 'i', '"', 0}},
        {"comment", {'c', 0}},
        {"texture suspend", {1}},
        {"speed-up", {0}},
    };
}

// Puts the groups directly one after the other, as the record has no padding or markers between
// them.
Bytes Join(const std::vector<SSegment>& segments)
{
    Bytes image;
    for (const SSegment& segment : segments)
        image.insert(image.end(), segment.bytes.begin(), segment.bytes.end());
    return image;
}

// The sample's record as a parts state of that version stored it.
Bytes SampleRecord(int version)
{
    return testsupport::ModelRecordOfVersion(Sample(), version);
}

// These values matter for loading too: an older record leaves some of the fields it lacks as they
// are, so version 12 read into a new model ends with inputEnabled true and originX 0.
TEST_F(GUIModel, ANewModelHasTheDefaultOfEveryProperty)
{
    const CGUIModel m;
    EXPECT_EQ(m.userValue, -1);
    EXPECT_TRUE(m.inputEnabled);
    EXPECT_TRUE(m.savable);
    EXPECT_FALSE(m.lookHeld);
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(m.GetZ(), 0);
    EXPECT_EQ(m.originX, 0);
    EXPECT_EQ(m.originY, 0);
    EXPECT_EQ(m.originMode, 1);
    EXPECT_FALSE(m.verticalFlip);
    EXPECT_FALSE(m.horizontalFlip);
    EXPECT_TRUE(m.shown);
    EXPECT_TRUE(m.shownInEditor);
    EXPECT_FALSE(m.messageWindowShowLink);
    EXPECT_FALSE(m.messageWindowEffectLink);
    EXPECT_EQ(m.alpha, 255);
    EXPECT_EQ(m.onCursorFade, 0.0f);
    EXPECT_EQ(m.addColor, (partsengine::SPartsColor{0, 0, 0}));
    EXPECT_EQ(m.multiplyColor, (partsengine::SPartsColor{255, 255, 255}));
    EXPECT_EQ(m.drawFilter, 0);
    EXPECT_EQ(m.scaleX, 1.0f);
    EXPECT_EQ(m.scaleY, 1.0f);
    EXPECT_EQ(m.rotationX, 0.0f);
    EXPECT_EQ(m.rotationY, 0.0f);
    EXPECT_EQ(m.rotationZ, 0.0f);
    EXPECT_EQ(m.displayArea, partsengine::SPartsRect{});
    EXPECT_FALSE(m.clipEnabled);
    EXPECT_EQ(m.clip, partsengine::SPartsRect{});
    EXPECT_EQ(m.margin, partsengine::SPartsMargin{});
    EXPECT_EQ(m.alphaClipperPart, 0);
    EXPECT_EQ(m.onCursorShowLink, 0);
    EXPECT_EQ(m.scrollXLink, 0);
    EXPECT_EQ(m.scrollYLink, 0);
    EXPECT_EQ(m.scrollAlphaLink, 0);
    EXPECT_EQ(m.checkBoxShowLink, 0);
    EXPECT_EQ(m.textureFiltering, 1);
    EXPECT_EQ(m.textureAddressing, 0);
    EXPECT_FALSE(m.mipmap);
    EXPECT_EQ(m.parentNumber, 0);
    EXPECT_TRUE(m.GetChildNumbers().empty());
    // Without a main window the camera is the empty view's.
    EXPECT_EQ(m.projection.Get().GetWidth(), 0);
    EXPECT_EQ(m.projection.Get().GetHeight(), 0);
    EXPECT_EQ(m.projection.Get().GetFieldOfView(), 30.0f);
    EXPECT_FALSE(m.clickAllowed);
    EXPECT_FALSE(m.onCursorTransparent);
    EXPECT_FALSE(m.drag);
    EXPECT_EQ(m.swipe, 0);
    EXPECT_FALSE(m.gazeUpdate);
    EXPECT_EQ(m.anchors, (std::array<bool, 4>{}));
    EXPECT_FALSE(m.pixelHitTest);
    EXPECT_EQ(m.GetSoundNames(), (std::array<std::string, 4>{}));
    EXPECT_FALSE(m.positionsAreRates);
    EXPECT_EQ(m.updateLock, 0);
    EXPECT_FALSE(m.wheelEnabled);
    EXPECT_EQ(m.GetComment(), "");
    EXPECT_FALSE(m.textureSuspend);
    EXPECT_TRUE(m.speedUpEnabled);
}

TEST_F(GUIModel, ColoursClampAndChildNumbersMove)
{
    CGUIModel m;
    // Each channel is limited to 0 to 255 on its own: -5 becomes 0 and 300 becomes 255, while 128
    // passes unchanged.
    m.SetAddColor(-5, 128, 300);
    m.SetMultiplyColor(256, 0, -1);
    EXPECT_EQ(m.addColor, (partsengine::SPartsColor{0, 128, 255}));
    EXPECT_EQ(m.multiplyColor, (partsengine::SPartsColor{255, 0, 0}));

    m.EditChildNumbers() = {1, 2, 3};
    // 1 is already in the list, so appending moves it from the front to the end and does not list
    // it twice.
    m.AppendChildNumber(1);
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{2, 3, 1}));
    // A position below 0 counts as 0, the front of the list.
    m.MoveChildNumber(1, -4);
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{1, 2, 3}));
    m.MoveChildNumber(1, 3);  // the list's length: to the end
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{2, 3, 1}));
    m.MoveChildNumber(3, 0);
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{3, 2, 1}));
    // A number that is not in the list is ignored by both calls; moving it does not add it.
    m.MoveChildNumber(9, 0);
    m.RemoveChildNumber(9);
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{3, 2, 1}));
    m.RemoveChildNumber(2);
    EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{3, 1}));
}

TEST_F(GUIModel, TheNewestRecordIsWrittenFieldByField)
{
    EXPECT_EQ(Saved(Sample()), Join(SampleSegments()));
    // Checks the helper behind the older records against the same hand-written bytes.
    EXPECT_EQ(SampleRecord(40), Join(SampleSegments()));
    // Written over the room of an earlier image, every byte is the record's:
    // the sample's and a new model's (no children, no texts), one after the
    // other.
    fileimage::CFileImageMaker reused(Bytes(4096, 0xEE));
    Sample().Save(reused);
    CGUIModel().Save(reused);
    Bytes expected = Join(SampleSegments());
    const Bytes fresh = Saved(CGUIModel());
    expected.insert(expected.end(), fresh.begin(), fresh.end());
    // A byte that Save skipped would still be 0xEE, and the image has to end after the second
    // record although the room is 4096 bytes long.
    EXPECT_EQ(reused.GetImage(), expected);
}

TEST_F(GUIModel, RecordsOfEveryVersionReadWithTheirBranches)
{
    struct SCase {
        int version;
        bool inputEnabled;     // read from 30; older records keep it
        int originX;           // from 14
        bool shownInEditor;    // from 28; older records give 1
        int displayX;          // from 14
        bool clipEnabled;      // from 25
        bool gazeUpdate;       // from 18; older records give 0
        int updateLock;        // from 15; older records give 0
        bool wheelEnabled;     // from 20; older records give 0
        std::string comment;   // from 26
        bool textureSuspend;   // from 34
        bool speedUpEnabled;   // from 36
    };
    // Neighbouring rows single out a change. 29 and 31 differ only in inputEnabled, which is read
    // from 30: the sample stores false, so 29 keeps the new model's true and 31 reads false. In
    // the same way 34 and 36 differ only in speedUpEnabled.
    const SCase cases[] = {
        {12, true, 0, true, 0, false, false, 0, false, "", false, true},
        {14, true, 4, true, 10, false, false, 0, false, "", false, true},
        {25, true, 4, true, 10, true, true, 2, true, "", false, true},
        {29, true, 4, false, 10, true, true, 2, true, "c", false, true},
        {31, false, 4, false, 10, true, true, 2, true, "c", false, true},
        {34, false, 4, false, 10, true, true, 2, true, "c", true, true},
        {36, false, 4, false, 10, true, true, 2, true, "c", true, false},
        {40, false, 4, false, 10, true, true, 2, true, "c", true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version);
        CGUIModel m;
        // Flags that old records lack must be reset, not kept.
        m.gazeUpdate = true;
        m.updateLock = 9;
        m.wheelEnabled = true;
        const Bytes record = SampleRecord(c.version);
        ASSERT_TRUE(Load(m, c.version, record));
        EXPECT_EQ(m.inputEnabled, c.inputEnabled);
        EXPECT_EQ(m.originX, c.originX);
        EXPECT_EQ(m.shownInEditor, c.shownInEditor);
        EXPECT_EQ(m.displayArea.x, c.displayX);
        EXPECT_EQ(m.clipEnabled, c.clipEnabled);
        EXPECT_EQ(m.gazeUpdate, c.gazeUpdate);
        EXPECT_EQ(m.updateLock, c.updateLock);
        EXPECT_EQ(m.wheelEnabled, c.wheelEnabled);
        EXPECT_EQ(m.GetComment(), c.comment);
        EXPECT_EQ(m.textureSuspend, c.textureSuspend);
        EXPECT_EQ(m.speedUpEnabled, c.speedUpEnabled);
        // The fields after each branch are where they belong.
        EXPECT_EQ(m.GetZ(), 3);
        EXPECT_EQ(m.alpha, 128);
        EXPECT_EQ(m.checkBoxShowLink, 45);
        EXPECT_EQ(m.GetChildNumbers(), (std::vector<int>{51, 52}));
        EXPECT_EQ(m.swipe, 3);
        EXPECT_EQ(m.GetSoundNames()[3], "say \"hi\"");
    }
    // The newest record reads back as the model that wrote it.
    CGUIModel back;
    ASSERT_TRUE(Load(back, 40, Saved(Sample())));
    EXPECT_EQ(Saved(back), Saved(Sample()));
}

TEST_F(GUIModel, ADamagedRecordFailsAndChangesNothing)
{
    const Bytes record = SampleRecord(40);
    const Bytes fresh = Saved(CGUIModel());
    // Tries every cut from 0 bytes to one byte short. Each has to fail and leave the model byte
    // for byte like a new one, so no field may keep a value from a record that turns out to be
    // incomplete.
    for (std::size_t size = 0; size < record.size(); ++size) {
        CGUIModel m;
        ASSERT_FALSE(Load(m, 40, Bytes(record.begin(), record.begin() + static_cast<long>(size)))) << size;
        ASSERT_EQ(Saved(m), fresh) << size;
    }
    CGUIModel m;
    // The bytes are a complete version 12 record, which loads under its own number, so it is the
    // version 11 that is refused.
    EXPECT_FALSE(Load(m, 11, SampleRecord(12)));

    // The child count sits after the parent number: 4 + 1 + 2 + 12 + 8 + 4 +
    // 2 + 1 + 1 + 2 + 32 + 20 + 16 + 17 + 48 + 1 + 4 bytes in.
    const std::size_t countAt = 175;
    Bytes huge = record;
    // Low byte first, FF FF FF 7F is 2147483647, the largest 32-bit int. The record cannot hold
    // that many children, so Load has to fail.
    huge[countAt] = 0xFF;
    huge[countAt + 1] = 0xFF;
    huge[countAt + 2] = 0xFF;
    huge[countAt + 3] = 0x7F;
    EXPECT_FALSE(Load(m, 40, huge));
    // A negative count is no children; what follows is read as the next
    // fields.
    Bytes negative(record.begin(), record.begin() + static_cast<long>(countAt));
    const Bytes minusOne = {0xFF, 0xFF, 0xFF, 0xFF};
    negative.insert(negative.end(), minusOne.begin(), minusOne.end());
    // Resumes 12 bytes further on, past the 4 bytes of the old count and 2 x 4 bytes of children,
    // since nothing is read as a child after a negative count.
    negative.insert(negative.end(), record.begin() + static_cast<long>(countAt + 12), record.end());
    // Load has to empty the list and not merely leave it alone; the 9 makes the difference
    // visible.
    m.EditChildNumbers() = {9};
    ASSERT_TRUE(Load(m, 40, negative));
    EXPECT_TRUE(m.GetChildNumbers().empty());
    EXPECT_EQ(m.GetSoundNames()[2], "on");

    // A flag byte other than 1 reads as off; the swipe byte, after the two
    // children and three flags, is signed.
    const std::size_t savableAt = 5;
    // 175 + 4 for the count + 8 for the children + 3 flags = 190. In the same way savableAt is 4
    // bytes of user value + 1 of input = 5.
    const std::size_t swipeAt = countAt + 4 + 8 + 3;
    Bytes odd = record;
    // Confirms that both offsets hit the intended fields before they are changed, as they go stale
    // when a field is added in front of them.
    ASSERT_EQ(odd[savableAt], 1);
    ASSERT_EQ(odd[swipeAt], 3);
    odd[savableAt] = 2;
    // 0xFE is 254 as an unsigned byte and -2 as a signed one.
    odd[swipeAt] = 0xFE;
    ASSERT_TRUE(Load(m, 40, odd));
    EXPECT_FALSE(m.savable);
    EXPECT_EQ(m.swipe, -2);
}

TEST_F(GUIModel, CommentsAreKeptOnlyInDebugMode)
{
    // Made while debug mode is still on, so the record does hold the comment c, and the empty
    // result after loading comes from Load dropping it.
    const Bytes record = Saved(Sample());
    partsengine::SetPartsDebugMode(false);
    CGUIModel m;
    m.SetComment("note");
    EXPECT_EQ(m.GetComment(), "");
    // The load has to succeed even so: the comment's bytes must still be read past, because the
    // texture suspend and speed-up bytes follow them.
    ASSERT_TRUE(Load(m, 40, record));
    EXPECT_EQ(m.GetComment(), "");
    const std::string text = platform::Utf8ToCp932("コメント = \"note\"\n");
    IEXReader* reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                               static_cast<int>(text.size()));
    ASSERT_NE(reader, nullptr);
    // The reader itself serves as the node, since the line stands at the top of the text. No
    // lookup function is given, as the text names no linked part.
    m.ReadEX(reader, nullptr);
    EXPECT_EQ(m.GetComment(), "");

    partsengine::SetPartsDebugMode(true);
    // The same record and the same reader now do give their comments, and the one from ReadEX
    // replaces the one from Load.
    ASSERT_TRUE(Load(m, 40, record));
    EXPECT_EQ(m.GetComment(), "c");
    m.ReadEX(reader, nullptr);
    EXPECT_EQ(m.GetComment(), "note");
    reader->Release();
}

} // namespace
