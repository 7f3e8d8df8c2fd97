// The text sprite's save record and EX text.

#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tests/parts/sprites/text/TextFixture.h"

namespace {

using partsengine::CTextSprite;

// Saves text sprites to bytes and to EX text, reads both forms back, and checks which setters
// cause a new layout. Record is the measure of equality: two sprites count as the same when their
// saved bytes match, so a sprite that was loaded or read is simply saved again and compared. The
// sprites come from new and are given back with Release at the end of a test.
class TextSpriteRecord : public texttest::CTextSpriteTest {
protected:
    static std::vector<std::uint8_t> Record(const CTextSprite& sprite)
    {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(sprite.Save(maker));
        return maker.GetImage();
    }
};

TEST_F(TextSpriteRecord, RecordAndEXTextReadBackEverySetting)
{
    auto* source = new CTextSprite;
    source->SetTagProcessing(true);
    source->SetShowLineBreaks(true);
    source->SetCharacterTime(40);
    source->SetTextPosition(5);
    source->SetTracking(2);
    source->SetLeading(3);
    source->SetRubyTracking(1);
    source->SetFontProperty(textsurface::CTextSurfaceProperty(1, 20, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    source->SetRubyFontProperty(textsurface::CTextSurfaceProperty(0, 12, 200, 100, 0, 0.0f, 1.0f, 9, 8, 7));
    ASSERT_TRUE(source->SetSurfaceArea(1, 2, 300, 40));
    source->AddHighlight(1, 3, 255, 0, 0);
    source->AddHighlight(5, 1, 0, 128, 255);
    // The tag, the quotes and the line feed are here for the EX text, which has to escape the last
    // two.
    source->SetText("a${font size=30}\"b\"${/font}\nc");
    // Leaves an elapsed time in the sprite, so the record has one to carry.
    source->Update(120);
    const std::vector<std::uint8_t> bytes = Record(*source);

    auto* back = new CTextSprite;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(back->Load(40, reader, false));
    EXPECT_EQ(Record(*back), bytes);
    EXPECT_EQ(back->GetText(), source->GetText());
    EXPECT_EQ(back->GetRuns().size(), source->GetRuns().size());
    EXPECT_TRUE(back->IsChanged());
    // A short record fails where it ends and keeps what it read.
    auto* cut = new CTextSprite;
    // One byte less than the whole record. The highlights lie before the missing byte, so both are
    // still there after the failed load.
    fileimage::CFileImageAnalyser shortReader(bytes.data(), bytes.data() + bytes.size() - 1);
    EXPECT_FALSE(cut->Load(40, shortReader, false));
    EXPECT_EQ(cut->GetHighlights().size(), 2u);

    std::vector<std::string> lines;
    source->DumpEX(lines);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "\x89\xfc\x8d\x73\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9 = 1");
    EXPECT_EQ(lines[4], "\x83\x65\x83\x4c\x83\x58\x83\x67 = \"a${font size=30}\\\"b\\\"${/font}\\nc\"");
    EXPECT_EQ(lines[8], "*\t\x97\x76\x91\x66" "0");
    std::string text = "part\n";
    // One more level of "*\t" puts the dumped lines under "part", the node that is looked up
    // below.
    for (const std::string& line : lines)
        text += "*\t" + line + "\r\n";
    IEXReader* ex = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    ASSERT_NE(ex, nullptr);
    auto* read = new CTextSprite;
    ASSERT_TRUE(read->ReadEX(0, ex->GetTree("part"), false));
    // The text keeps no elapsed time; the rest reads back as saved.
    source->Restart();
    EXPECT_EQ(Record(*read), Record(*source));
    ex->Release();
    for (CTextSprite* sprite : {source, back, cut, read})
        sprite->Release();
}

TEST_F(TextSpriteRecord, SettersLayOutAgainOnlyWhenSomethingChanged)
{
    auto* sprite = new CTextSprite;
    sprite->SetText("abc");
    // The address of the run array stands for the layout: if it is the same later, the runs were
    // not built again.
    const auto* runs = sprite->GetRuns().data();
    // The first SetText has marked the sprite as changed; without this the check below would see
    // that old mark.
    sprite->ClearChanged();
    sprite->SetText("abc");
    sprite->SetTracking(0);
    sprite->SetFontColor(255, 255, 255);
    EXPECT_TRUE(sprite->SetSurfaceArea(0, 0, 0, 0));
    EXPECT_FALSE(sprite->IsChanged());
    EXPECT_EQ(sprite->GetRuns().data(), runs);
    // Colour parts are clamped to 0..255: 300 becomes 255, -4 becomes 0 and 9 stays. The laid out
    // run has the new colour at once, with no Update between.
    sprite->SetFontColor(300, -4, 9);
    EXPECT_TRUE(sprite->IsChanged());
    EXPECT_EQ(sprite->GetDecoration().property.color, (SColor{255, 0, 9, 255}));
    EXPECT_EQ(sprite->GetRuns()[0]->GetDecoration().property.color, (SColor{255, 0, 9, 255}));
    sprite->SetText("one\ntwo\nthree");
    // The line goes together with its line feed, so "two" starts the text.
    sprite->RemoveFirstLine();
    EXPECT_EQ(sprite->GetText(), "two\nthree");
    sprite->Release();
}

} // namespace
