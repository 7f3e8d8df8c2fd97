/*
 * Fills rows 646 to 680, through which scripts set and read a state's text, its highlights, its
 * timed display and its fonts. Some rows work on the text sprite directly, others go through the
 * part's view, which takes the state's number as a further argument. Handlers that differ only in
 * the method they call share a template that takes this method as a parameter. If the sprite or
 * view is not found, a handler changes nothing and answers false or no result.
 */
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIPartsView.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainPartAccess.h"
#include "parts/sprites/text/TextSprite.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using R = EPartsResult;

using Text = SStateSprite<CTextSprite, kSpriteText>;

// One value of the text's font through the view, answering true whenever
// the part and the state exist.
template <class T, void (CGUIPartsView::*set)(T, int)>
void SetFontValue(CHLLValue& r, const CHLLArgs& a)
{
    // T decides how argument 1 is read: as a float for the weights in 670 and 672, as an int for
    // type and size. True says only that the view was found, not that the value was accepted.
    CGUIPartsView* view = StateView(a, 2);
    if (view)
        (view->*set)(ArgumentAs<T>(a[1]), a[2].GetInt());
    r.SetBool(view != nullptr);
}

// 669 and 671: red, green, blue, then the state.
template <void (CTextSprite::*set)(int, int, int)>
void SetTextColor(CHLLValue& r, const CHLLArgs& a)
{
    // The three channels fill arguments 1 to 3, so the state is at 4.
    CTextSprite* sprite = Text::Of(a, 4);
    if (sprite)
        (sprite->*set)(a[1].GetInt(), a[2].GetInt(), a[3].GetInt());
    r.SetBool(sprite != nullptr);
}

// 652 and 653: start, count, red, green, blue, then the state.
template <void (CGUIPartsView::*highlight)(int, int, int, int, int, int)>
void Highlight(CHLLValue& r, const CHLLArgs& a)
{
    // Both rows read their arguments alike; whether older highlights are replaced or kept is up to
    // the method passed in.
    if (CGUIPartsView* view = StateView(a, 6))
        (view->*highlight)(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt(), a[5].GetInt(),
                           a[6].GetInt());
    r.SetVoid();
}

// A view operation on the state alone (argument 1).
template <void (CGUIPartsView::*operation)(int)>
void OnState(CHLLValue& r, const CHLLArgs& a)
{
    // Argument 1 is used twice, to find the view and to tell its method which state is meant.
    if (CGUIPartsView* view = StateView(a, 1))
        (view->*operation)(a[1].GetInt());
    r.SetVoid();
}

} // namespace

// The row numbers are the script's interface, so a handler must stay at its index.
void FillPlainPartText(PartsHandlerTable& h)
{
    // The text already shown is not laid out again.
    h[646] = [](CHLLValue& r, const CHLLArgs& a) {
        CTextSprite* sprite = Text::Of(a, 2);
        if (sprite)
            sprite->SetText(a[1].GetString());
        r.SetBool(sprite != nullptr);
    };
    h[647] = Text::Getter<&CTextSprite::GetText>;
    // Appends by joining the old and the new text and handing the whole to ResetText, not to
    // SetText as row 646 does. With "ab" shown and "cd" given, it passes "abcd".
    h[648] = [](CHLLValue& r, const CHLLArgs& a) {
        CTextSprite* sprite = Text::Of(a, 2);
        if (sprite)
            sprite->ResetText(sprite->GetText() + a[1].GetString());
        r.SetBool(sprite != nullptr);
    };
    h[649] = [](CHLLValue& r, const CHLLArgs& a) {
        CTextSprite* sprite = Text::Of(a, 1);
        // True means that the sprite exists, even if there was no line to remove.
        if (sprite)
            sprite->RemoveFirstLine();
        r.SetBool(sprite != nullptr);
    };
    // Negative values are refused, keeping the area, and still answer true.
    h[650] = [](CHLLValue& r, const CHLLArgs& a) {
        CTextSprite* sprite = Text::Of(a, 5);
        if (sprite)
            sprite->SetSurfaceArea(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt());
        r.SetBool(sprite != nullptr);
    };
    h[651] = Text::Area<&CTextSprite::GetSurfaceArea>;
    h[652] = Highlight<&CGUIPartsView::SetTextHighlight>;
    h[653] = Highlight<&CGUIPartsView::AddTextHighlight>;
    h[654] = OnState<&CGUIPartsView::ClearTextHighlights>;
    // R::Void makes these setters answer nothing, so a script cannot learn from them whether the
    // state exists.
    h[655] = Text::Setter<bool, &CTextSprite::SetShowLineBreaks, R::Void>;
    h[656] = Text::Getter<&CTextSprite::GetShowLineBreaks>;
    h[657] = Text::Setter<int, &CTextSprite::SetCharacterTime, R::Void>;
    h[658] = Text::Getter<&CTextSprite::GetCharacterTime>;
    h[659] = Text::Setter<int, &CTextSprite::SetTextPosition, R::Void>;
    h[660] = Text::Getter<&CTextSprite::GetTextPosition>;
    h[661] = Text::Setter<bool, &CTextSprite::SetTagProcessing, R::Void>;
    h[662] = Text::Getter<&CTextSprite::GetTagProcessing>;
    h[663] = OnState<&CGUIPartsView::FinishTextDisplay>;
    h[664] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIPartsView* view = StateView(a, 1);
        // A missing state answers false, the same as text still being displayed. A script that
        // waits for true must therefore know that the state exists.
        r.SetBool(view && view->IsTextDisplayFinished(a[1].GetInt()));
    };
    h[665] = [](CHLLValue& r, const CHLLArgs& a) {
        // The font's values start at argument 1, and the state follows them at 11. Rows 666, 677
        // and 678 share this layout.
        CTextSprite* sprite = Text::Of(a, 11);
        if (sprite)
            sprite->SetFontProperty(ReadFont(a, 1));
        r.SetBool(sprite != nullptr);
    };
    h[666] = [](CHLLValue& r, const CHLLArgs& a) {
        // Without a view the script's variables are not written.
        if (CGUIPartsView* view = StateView(a, 11))
            WriteFont(a, 1, view->GetFontProperty(a[11].GetInt()));
        r.SetVoid();
    };
    h[667] = SetFontValue<int, &CGUIPartsView::SetFontType>;
    h[668] = SetFontValue<int, &CGUIPartsView::SetFontSize>;
    h[669] = SetTextColor<&CTextSprite::SetFontColor>;
    h[670] = SetFontValue<float, &CGUIPartsView::SetFontWeight>;
    h[671] = SetTextColor<&CTextSprite::SetFontEdgeColor>;
    h[672] = SetFontValue<float, &CGUIPartsView::SetFontEdgeWeight>;
    // Named without R::Void, so these two answer with the setter's default result, unlike the ruby
    // tracking in 679.
    h[673] = Text::Setter<int, &CTextSprite::SetTracking>;
    h[674] = Text::Setter<int, &CTextSprite::SetLeading>;
    h[675] = Text::Getter<&CTextSprite::GetTracking>;
    h[676] = Text::Getter<&CTextSprite::GetLeading>;
    h[677] = [](CHLLValue& r, const CHLLArgs& a) {
        // Unlike the main font in 665, this gives no result.
        if (CTextSprite* sprite = Text::Of(a, 11))
            sprite->SetRubyFontProperty(ReadFont(a, 1));
        r.SetVoid();
    };
    h[678] = [](CHLLValue& r, const CHLLArgs& a) {
        // Read from the sprite's ruby decoration, whereas 666 asks the view for the main font.
        if (const CTextSprite* sprite = Text::Of(a, 11))
            WriteFont(a, 1, sprite->GetRubyDecoration().property);
        r.SetVoid();
    };
    h[679] = Text::Setter<int, &CTextSprite::SetRubyTracking, R::Void>;
    h[680] = Text::Getter<&CTextSprite::GetRubyTracking>;
}

} // namespace partsengine
