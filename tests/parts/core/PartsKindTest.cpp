// Kinds of part: switching views and sprite types, the EX text of a part,
// the origin offset and the update lock.
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReader.h"
#include "foundation/common/RefCounter.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsTypeId.h"
#include "parts/core/ViewCreators.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteFactory.h"
#include "parts/sprites/text/TextSprite.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/parts/core/TestWidget.h"

#include <array>
#include <string>
#include <vector>

namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIPartsView;
using partsengine::CGUIView;
using partsengine::CSprite;
using partstest::CTestWidget;

using PartsKind = partstest::PartsStackTest;

// Collects the sprite of each of the four states, 0 to 3, as borrowed pointers. The tests compare
// these addresses to tell a kept sprite from a replaced one. GetPartsView is used unchecked, so
// the part must have a plain parts view: with a widget view it is null.
std::array<CSprite*, 4> Sprites(CGUIComponent* part)
{
    std::array<CSprite*, 4> sprites{};
    for (int s = 0; s < 4; ++s)
        sprites[s] = part->GetPartsView()->GetLLParts().GetSprite(s);
    return sprites;
}


TEST_F(PartsKind, SpriteKindsReplaceOneStateAndWidgetKindsTheWholeView)
{
    CGUIComponent* part = Part(1);
    ASSERT_NE(part->GetPartsView(), nullptr);
    // Two numberings meet here: 16 is the kind of the part's view, 17 the type of the sprite in
    // each state.
    EXPECT_EQ(part->GetViewKind(), 16);
    EXPECT_EQ(part->GetVisualState(), 1);
    CGUIView* view = part->GetView();
    const auto before = Sprites(part);
    for (CSprite* sprite : before)
        EXPECT_EQ(sprite->GetType(), 17);

    // Another type on state 2: the view and the other states stay. Until a
    // kind is built its number gives the CG sprite that is already there.
    for (int type : {19, 23}) {
        part->SetType(type, 2);
        const auto after = Sprites(part);
        EXPECT_EQ(part->GetView(), view);
        EXPECT_EQ(after[1], before[1]);
        EXPECT_EQ(after[3], before[3]);
        // An unbuilt type must still read as 17, so the expected value depends on what is
        // registered.
        EXPECT_EQ(after[2]->GetType(), partsengine::IsSpriteTypeBuilt(type) ? type : 17) << type;
    }
    // The same type again keeps the sprite.
    CSprite* rectangle = Sprites(part)[2];
    // The loop ended with type 23 on state 2, so this call asks for what is already there and the
    // address must not change.
    part->SetType(23, 2);
    EXPECT_EQ(Sprites(part)[2], rectangle);

    // A widget kind without a view leaves the part as it is.
    EXPECT_EQ(Stack().GetListBoxView(1), nullptr);
    EXPECT_EQ(part->GetView(), view);

    // With the widget built: 5, then 16 makes a fresh plain part.
    partsengine::RegisterViewCreator(5, [](const partsengine::CLLPartsFactory*, partsengine::CGUIComponentList*,
                                           CGUIComponent*) -> CGUIView* { return new CTestWidget(5); });
    // The same call that gave null above now succeeds: asking for the list box view switches the
    // part to kind 5, and the plain parts view is gone.
    ASSERT_NE(Stack().GetListBoxView(1), nullptr);
    EXPECT_EQ(part->GetViewKind(), 5);
    EXPECT_EQ(part->GetPartsView(), nullptr);
    part->SetType(16, 1);
    // The creator is registered through a free function, not through the fixture, so it is taken
    // out again to keep kind 5 unbuilt for other tests.
    partsengine::RegisterViewCreator(5, nullptr);
    ASSERT_NE(part->GetPartsView(), nullptr);
    for (CSprite* sprite : Sprites(part)) {
        EXPECT_EQ(sprite->GetType(), 17);
        // Going back to 16 brings none of the earlier sprites back: each state has a CG sprite
        // with nothing loaded, state 2 included, which had another type before.
        EXPECT_FALSE(sprite->HasSprite());
    }
}

TEST_F(PartsKind, NegativeKindsAndStatesOutsideTheFourChangeNothing)
{
    CGUIComponent* part = Part(2);
    // State 1 gets a type other than the default 17, so a call that wrongly reset the part would
    // show up in the comparison with before.
    part->SetType(23, 1);
    const auto before = Sprites(part);
    CGUIPartsView* view = part->GetPartsView();
    part->SetType(-4, 1);
    EXPECT_EQ(part->GetPartsView(), view);
    EXPECT_EQ(Sprites(part), before);
    // One below the first state, one past the last, and one far outside. Setters must do nothing
    // and getters must answer with null, false, empty or 0.
    for (int state : {-1, 4, 1000}) {
        part->SetType(23, state);
        EXPECT_EQ(view->EnsureSprite(17, state), nullptr);
        EXPECT_FALSE(view->SetCG("a", 0, state));
        EXPECT_EQ(view->GetCGName(state), "");
        EXPECT_EQ(view->GetKind(state), 0);
        EXPECT_EQ(view->GetWidth(state), 0);
        EXPECT_FALSE(view->HitTest(0, 0, state));
        view->SetVisualState(state);
        // An invalid state is ignored, not clamped: 4 does not become 3, the visual state stays 1.
        EXPECT_EQ(view->GetVisualState(), 1);
    }
    EXPECT_EQ(Sprites(part), before);
}

TEST_F(PartsKind, OldEXKindsMapAndNamesRoundTrip)
{
    const struct {
        int stored;
        int kind;
    } old[] = {{0, 0}, {9, 9}, {10, 16}, {11, 17}, {12, 18}, {13, 19}, {22, 28}};
    for (const auto& c : old)
        EXPECT_EQ(partsengine::MapOldPartsType(c.stored), c.kind) << c.stored;
    for (int id = 0; id < partsengine::kPartsTypeCount; ++id)
        EXPECT_EQ(partsengine::FindPartsTypeByName(partsengine::GetPartsTypeName(id)), id);
    EXPECT_EQ(platform::Cp932ToUtf8(partsengine::GetPartsTypeName(17)), "ＣＧパーツ");
    EXPECT_EQ(partsengine::GetPartsTypeName(29), "");
    // 29 is the answer for an unknown name, and as an id it has an empty name itself.
    EXPECT_EQ(partsengine::FindPartsTypeByName("x"), 29);
}

// An EX node read from EX text written in UTF-8.
class CEXNode {
public:
    // The reader is given CP932 bytes, so the length passed is that of the converted text, not of
    // the UTF-8 literal.
    explicit CEXNode(const std::string& utf8)
    {
        const std::string text = platform::Utf8ToCp932(utf8);
        m_reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    }
    ~CEXNode()
    {
        if (m_reader)
            m_reader->Release();
    }
    // The name is converted like the text, otherwise a Japanese name would not match. Without a
    // reader the result is null.
    IEXTreeReader* Tree(const char* name) const
    {
        return m_reader ? m_reader->GetTree(platform::Utf8ToCp932(name).c_str()) : nullptr;
    }

private:
    IEXReader* m_reader = nullptr;
};

TEST_F(PartsKind, APartsEXTextListsItsKindAndItsStatesLineForLine)
{
    CGUIComponent* part = Part(3);
    part->SetType(23, 2);
    // The fallback flag is what the クリップ許可 line stores: false is expected as 0 below, and the
    // reading test gets true from 1.
    part->GetPartsView()->GetLLParts().SetFallback(false);
    std::string text;
    ASSERT_TRUE(part->WriteEXText("\t", text));
    std::string model;
    part->GetModel().WriteEXText("\t", model, nullptr);
    // The part's text starts with its model's text. This must hold before the cut below, since
    // substr throws when the start lies past the end.
    ASSERT_EQ(text.compare(0, model.size(), model), 0);
    const std::string own = platform::Cp932ToUtf8(text.substr(model.size()));
    std::vector<std::string> cg;
    std::vector<std::string> rectangle;
    // The sprites' own lines are taken from DumpEX, so this test fixes the headings, order and
    // indentation around them, not their content.
    Sprites(part)[1]->DumpEX(cg);
    Sprites(part)[2]->DumpEX(rectangle);
    // States 1, 2 and 3 are written under their names, in that order; state 0 does not appear.
    std::string expected = "\t種類別情報\r\n"
                           "\t*\tパーツタイプ = \"低レベルパーツ\"\r\n"
                           "\t*\tクリップ許可 = 0\r\n"
                           "\t*\t通常状態\r\n"
                           "\t*\t*\tパーツタイプ = \"ＣＧパーツ\"\r\n";
    for (const std::string& line : cg)
        expected += "\t*\t*\t" + platform::Cp932ToUtf8(line) + "\r\n";
    expected += "\t*\tオンカーソル状態\r\n"
                "\t*\t*\tパーツタイプ = \"矩形パーツ\"\r\n";
    for (const std::string& line : rectangle)
        expected += "\t*\t*\t" + platform::Cp932ToUtf8(line) + "\r\n";
    expected += "\t*\tキーダウン状態\r\n"
                "\t*\t*\tパーツタイプ = \"ＣＧパーツ\"\r\n";
    // State 3 was left alone like state 1, so the lines dumped from state 1 serve for both.
    for (const std::string& line : cg)
        expected += "\t*\t*\t" + platform::Cp932ToUtf8(line) + "\r\n";
    EXPECT_EQ(own, expected);
}

TEST_F(PartsKind, EXDataMakesThePartOrRefusesAndLeavesAPlainPart)
{
    const CEXNode ex("p1\n*\t種類別情報\n*\t*\tパーツタイプ = \"低レベルパーツ\"\n*\t*\tクリップ許可 = 1\n"
                     "*\t*\t通常状態\n*\t*\t*\tパーツタイプ = \"ＣＧパーツ\"\n"
                     "*\t*\tオンカーソル状態\n*\t*\t*\tパーツタイプ = \"矩形パーツ\"\n"
                     "*\t*\tキーダウン状態\n*\t*\t*\tパーツタイプ = \"ＣＧ判定パーツ\"\n"
                     "p2\n*\t種類別情報\n*\t*\tパーツタイプ = \"テキストボックス\"\n"
                     "p3\n*\t種類別情報\n*\t*\tパーツタイプ = \"ＣＧパーツ\"\n"
                     "p4\n*\t種類別情報\n*\t*\tパーツタイプ = 10\n*\t*\t通常状態\n*\t*\t*\tパーツタイプ = 12\n");
    CGUIComponent* part = Part(4);
    // The second argument is the data's version: with 5 the kinds are given by name, with 3
    // further down by number.
    ASSERT_TRUE(part->ReadEX(0, 5, ex.Tree("p1")));
    EXPECT_EQ(part->GetKind(1), 17);
    EXPECT_EQ(part->GetKind(2), 23);
    EXPECT_EQ(part->GetKind(3), 25);
    EXPECT_TRUE(part->GetPartsView()->GetLLParts().GetFallback());

    // A widget that is not built, and a sprite kind named as the part's
    // kind: refused, and the part stays a plain part.
    for (const char* name : {"p2", "p3"}) {
        EXPECT_FALSE(part->ReadEX(0, 5, ex.Tree(name))) << name;
        ASSERT_NE(part->GetPartsView(), nullptr);
        EXPECT_EQ(part->GetKind(1), 17);
    }
    // Version 3 stores numbers of the older table: 10 is a plain part, 12 a
    // loop CG, refused until that kind is built.
    const bool loopBuilt = partsengine::IsSpriteTypeBuilt(18);
    // By the old table 10 becomes 16 and 12 becomes 18, so the result hangs on whether 18 is
    // built.
    EXPECT_EQ(part->ReadEX(0, 3, ex.Tree("p4")), loopBuilt);
    ASSERT_NE(part->GetPartsView(), nullptr);
    EXPECT_EQ(part->GetKind(1), loopBuilt ? 18 : 17);
}

TEST_F(PartsKind, OriginModeFiveCentresTheStatesSize)
{
    CGUIComponent* part = Part(5);
    auto* rectangle = static_cast<partsengine::CRectangleDetectionSprite*>(
        part->GetPartsView()->EnsureSprite(partsengine::kSpriteRectangleDetection, 1));
    // Odd sizes show the rounding: half of 101 by 51 is expected as 50 and 25, not 50.5 and 25.5.
    rectangle->SetRectangle(101, 51);
    ASSERT_EQ(part->GetView()->GetWidth(1), 101);
    const struct {
        int mode;
        float x, y;
    } cases[] = {{1, 0, 0}, {5, -50, -25}, {9, -101, -51}, {3, -101, 0}, {7, 0, -51}};
    for (const auto& c : cases) {
        part->EditModel().originMode = c.mode;
        // Starting from 1 proves that the call writes both values, even where the offset is 0.
        float x = 1, y = 1;
        part->GetOriginOffset(x, y, 1);
        EXPECT_NEAR(x, c.x, 1e-3) << c.mode;
        EXPECT_NEAR(y, c.y, 1e-3) << c.mode;
    }
}

TEST_F(PartsKind, UpdateLockOneUpdatesOnceAndThenNever)
{
    CGUIComponent* part = Part(6);
    const partsengine::CPartsModelBlender parent;
    part->EditModel().updateLock = 1;
    part->EditModel().x = 10;
    part->Update(16, 16, parent, 0, 0);
    // The one update allowed by lock 1 places the part at 10 and moves the lock to 2. From then on
    // the new x of 20 reaches the model but not the screen, until the lock is set to 0.
    EXPECT_EQ(part->GetModel().updateLock, 2);
    EXPECT_NEAR(part->GetScreenX(), 10, 1e-3);
    part->EditModel().x = 20;
    part->Update(16, 16, parent, 0, 0);
    EXPECT_NEAR(part->GetScreenX(), 10, 1e-3);
    part->EditModel().updateLock = 0;
    part->Update(16, 16, parent, 0, 0);
    EXPECT_NEAR(part->GetScreenX(), 20, 1e-3);
}

// Text keeps time (its typing), a CG picture does not: whichever states
// hold a kind that keeps time get each frame's time, also state 0 and
// after a state's sprite was replaced either way.
TEST_F(PartsKind, EveryStateWhoseSpriteKeepsTimeGetsTheFramesTime)
{
    ASSERT_TRUE(partsengine::IsSpriteTypeBuilt(partsengine::kSpriteText));
    CGUIComponent* part = Part(7);
    const partsengine::CPartsModelBlender parent;
    const auto elapsed = [part](int state) {
        // The cast is unchecked, so ask only for states that hold a text sprite at that moment.
        return static_cast<partsengine::CTextSprite*>(Sprites(part)[std::size_t(state)])->GetElapsed();
    };
    part->SetType(partsengine::kSpriteText, 0);
    part->SetType(partsengine::kSpriteText, 2);
    part->Update(16, 16, parent, 0, 0);
    EXPECT_EQ(elapsed(0), 16);
    EXPECT_EQ(elapsed(2), 16);

    part->SetType(partsengine::kSpriteCG, 2);
    part->SetType(partsengine::kSpriteText, 3);
    part->EditModel().speedUpEnabled = true;
    part->Update(16, 40, parent, 0, 0);
    // With speed-up enabled the second time, 40, counts instead of 16: state 0 goes from 16 to 56,
    // while the new text in state 3 starts at 0 and reaches 40.
    EXPECT_EQ(elapsed(0), 56);
    EXPECT_EQ(elapsed(3), 40);
    EXPECT_EQ(Sprites(part)[2]->GetType(), partsengine::kSpriteCG);
}

TEST_F(PartsKind, PositionsAsRatesAreKeptAsGivenWithoutAWindow)
{
    CGUIComponent* part = Part(7);
    part->EditModel().positionsAreRates = true;
    part->SetPos(0.25f, 0.5f);
    EXPECT_EQ(part->GetModel().x, 0.25f);
    EXPECT_EQ(part->GetModel().y, 0.5f);
    // The rates stay in the model, and the position is 0, not 0.25 taken as pixels.
    EXPECT_EQ(part->GetPosX(), 0.0f);
}

} // namespace
