// The text sprite as a plain part's state sprite: through the part's record
// and EX text, and drawn by the parts engine's frame on the GL device.

#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/text/TextSprite.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/parts/sprites/text/TextComposition.h"
#include "tests/support/PartsFrameFixture.h"

namespace {

using partsengine::CLLParts;
using partsengine::CTextSprite;

class TextPart : public partstest::PartsStackTest {
protected:
    void SetUp() override
    {
        partstest::PartsStackTest::SetUp();
        CreateTextSurfaceManager();
        AttachTextSurfaceRenderers();
    }
    void TearDown() override
    {
        DestroyTextSurfaceManager();
        partstest::PartsStackTest::TearDown();
    }

    CLLParts& PlainPart(int number) { return Part(number)->EnsurePartsView()->GetLLParts(); }

    static std::vector<std::uint8_t> Record(const partsengine::CSprite& sprite)
    {
        fileimage::CFileImageMaker maker;
        EXPECT_TRUE(sprite.Save(maker));
        return maker.GetImage();
    }
};

TEST_F(TextPart, APlainPartKeepsItsTextThroughItsRecordAndEXText)
{
    CLLParts& source = PlainPart(3);
    auto* text = static_cast<CTextSprite*>(source.SetSpriteType(partsengine::kSpriteText, 1));
    ASSERT_EQ(text->GetType(), 19);
    text->SetTagProcessing(true);
    text->SetCharacterTime(30);
    text->SetText("a${font size=24}b${/font}\nc");
    text->AddHighlight(0, 2, 1, 2, 3);
    ASSERT_TRUE(text->SetSurfaceArea(0, 4, 50, 20));

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(source.Save(maker));
    const auto& bytes = maker.GetImage();
    CLLParts& loaded = PlainPart(4);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(loaded.Load(40, reader, false));
    ASSERT_EQ(loaded.GetSpriteType(1), 19);
    const auto& back = *static_cast<CTextSprite*>(loaded.GetSprite(1));
    EXPECT_EQ(Record(back), Record(*text));
    EXPECT_EQ(back.GetRuns().size(), text->GetRuns().size());

    std::string ex = "part\r\n";
    ASSERT_TRUE(source.WriteEXText("*\t", ex));
    IEXReader* tree = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(ex.data()), int(ex.size()));
    ASSERT_NE(tree, nullptr);
    CLLParts& read = PlainPart(5);
    ASSERT_TRUE(read.ReadEX(40, tree->GetTree("part"), false));
    ASSERT_EQ(read.GetSpriteType(1), 19);
    EXPECT_EQ(Record(*read.GetSprite(1)), Record(*text));
    tree->Release();
}

TEST(TextPartFrame, ATextPartDrawnByThePartsEngineMatchesItsGlyphs)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 160;
    options.height = 64;
    options.gl = true;
    testsupport::CPartsFrameFixture frame(options);
    if (!frame.IsStarted())
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    CreateTextSurfaceManager();
    AttachTextSurfaceRenderers();
    partsengine::CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(3);
    auto* text = static_cast<CTextSprite*>(
        part->EnsurePartsView()->GetLLParts().SetSpriteType(partsengine::kSpriteText, 1));
    text->SetTagProcessing(true);
    text->SetCharacterTime(40);
    text->SetText(texttest::kFramedText);
    text->AddHighlight(2, 2, 40, 80, 200);
    part->SetPos(8, 24);
    // The frames at 0, 150 and 1000 milliseconds.
    for (int step : {0, 150, 850}) {
        frame.Update(step);
        SCOPED_TRACE(text->GetElapsed());
        testsupport::CTestSurface picture(options.width, options.height);
        ASSERT_TRUE(frame.Draw(picture));
        const std::vector<double> expected = texttest::Compose(*text, options.width, options.height);
        graphtest::CompareFrame("text_part_engine_" + std::to_string(text->GetElapsed()), picture,
                                [&](int x, int y) {
                                    const double* p = &expected[std::size_t((y * options.width + x) * 4)];
                                    return graphtest::SExpectedPixel{p[0], p[1], p[2], p[3]};
                                });
    }
    EXPECT_TRUE(text->IsDisplayFinished());
    DestroyTextSurfaceManager();
}

} // namespace
