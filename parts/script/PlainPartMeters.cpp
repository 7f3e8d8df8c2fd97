/*
 * Fills handlers 681 to 720 for two gauge kinds and the numeral of a plain part's state. FillGauge
 * lays the same nine rows for each gauge kind, so 681 to 689 and 690 to 698 match one by one, and
 * the numeral's rows follow from 699. Some rows make the state's sprite the right kind and call it
 * directly; others hand the state number to the part's view and leave the sprite to it. The state
 * is the last argument throughout, so its index depends on how many values precede it.
 */
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIPartsView.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainPartAccess.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/NumeralSprite.h"

#include <vector>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using R = EPartsResult;

using Numeral = SStateSprite<CNumeralSprite, kSpriteNumeral>;

// An area of four ints, then the state; negative values are kept.
template <void (CGUIPartsView::*set)(int, int, int, int, int)>
void SetArea(CHLLValue& r, const CHLLArgs& a)
{
    // The state is used twice: StateView checks it here, and the view's setter then receives it as
    // its last parameter.
    CGUIPartsView* view = StateView(a, 5);
    if (view)
        (view->*set)(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt(), a[5].GetInt());
    r.SetBool(view != nullptr);
}

// One int in argument 1 and the state in argument 2, handed to the view instead of a sprite. True
// means that the part and the state exist, not that the value was accepted.
template <void (CGUIPartsView::*set)(int, int)>
void SetViewInt(CHLLValue& r, const CHLLArgs& a)
{
    CGUIPartsView* view = StateView(a, 2);
    if (view)
        (view->*set)(a[1].GetInt(), a[2].GetInt());
    r.SetBool(view != nullptr);
}

// The nine functions of one gauge kind, from `first` on.
template <int kind, std::string (CGUIPartsView::*name)(int), void (CGUIPartsView::*area)(int, int, int, int, int)>
void FillGauge(PartsHandlerTable& h, int first)
{
    using Gauge = SStateSprite<CGaugeSprite, kind>;
    // The kind is a template parameter because it is part of the type Gauge; the lambdas can then
    // use it without capturing anything, while first only chooses the table slots.
    h[first] = [](CHLLValue& r, const CHLLArgs& a) {
        CGaugeSprite* sprite = Gauge::Of(a, 2);
        // False here also covers a CG the sprite did not take, whereas the numeral's row 699
        // answers true whenever the sprite exists.
        r.SetBool(sprite && sprite->SetCG(a[1].GetString()));
    };
    h[first + 1] = GetViewName<name>;
    // Both values of the fraction go over in one call, which moves the state to argument 3; the
    // next two rows read them back one at a time.
    h[first + 2] = [](CHLLValue& r, const CHLLArgs& a) {
        CGaugeSprite* sprite = Gauge::Of(a, 3);
        if (sprite)
            sprite->SetFraction(a[1].GetFloat(), a[2].GetFloat());
        r.SetBool(sprite != nullptr);
    };
    // Gauge depends on the template parameter kind, so the template keyword is needed for Getter
    // to be parsed as a template.
    h[first + 3] = Gauge::template Getter<&CGaugeSprite::GetNumerator>;
    h[first + 4] = Gauge::template Getter<&CGaugeSprite::GetDenominator>;
    h[first + 5] = Gauge::template Setter<bool, &CGaugeSprite::SetReverse, R::Void>;
    h[first + 6] = Gauge::template Getter<&CGaugeSprite::IsReversed>;
    // The area is set through the view but read back from the sprite in the next row.
    h[first + 7] = SetArea<area>;
    h[first + 8] = Gauge::template Area<&CGaugeSprite::GetArea>;
}

} // namespace

void FillPlainPartMeters(PartsHandlerTable& h)
{
    FillGauge<kSpriteHGauge, &CGUIPartsView::GetHGaugeCGName, &CGUIPartsView::SetHGaugeSurfaceArea>(h, 681);
    FillGauge<kSpriteVGauge, &CGUIPartsView::GetVGaugeCGName, &CGUIPartsView::SetVGaugeSurfaceArea>(h, 690);

    // A pattern without exactly one integer conversion names no CG: the
    // sprite keeps what it had, and the call still answers true.
    h[699] = [](CHLLValue& r, const CHLLArgs& a) {
        CNumeralSprite* sprite = Numeral::Of(a, 2);
        if (sprite)
            sprite->SetCG(a[1].GetString());
        r.SetBool(sprite != nullptr);
    };
    h[700] = GetViewName<&CGUIPartsView::GetNumeralCGName>;
    // The part, the CG name, twelve widths, the state.
    h[701] = [](CHLLValue& r, const CHLLArgs& a) {
        // With twelve glyphs the widths are arguments 2 to 13 and the state is argument 2 + 12 =
        // 14.
        CNumeralSprite* sprite = Numeral::Of(a, 2 + CNumeralSprite::kGlyphCount);
        if (sprite) {
            std::vector<int> widths(CNumeralSprite::kGlyphCount);
            for (std::size_t i = 0; i < widths.size(); ++i)
                widths[i] = a[2 + i].GetInt();
            sprite->SetCGWidths(a[1].GetString(), widths);
        }
        r.SetBool(sprite != nullptr);
    };
    h[702] = [](CHLLValue& r, const CHLLArgs& a) {
        // No CG name is passed here, so everything sits one place lower than in 701: references 1
        // to 12, then the state at 13.
        if (const CNumeralSprite* sprite = Numeral::Of(a, 1 + CNumeralSprite::kGlyphCount)) {
            const std::vector<int>& widths = sprite->GetWidths();
            // The loop follows the sprite's own vector, whose length must not pass kGlyphCount: a
            // thirteenth width would be aimed at argument 13, the state.
            for (std::size_t i = 0; i < widths.size(); ++i)
                WriteInt(a[1 + i], widths[i]);
        }
        r.SetVoid();
    };
    h[703] = [](CHLLValue& r, const CHLLArgs& a) {
        // The font fills arguments 1 to 10, which puts the state at 11.
        if (CNumeralSprite* sprite = Numeral::Of(a, 11))
            sprite->SetFont(ReadFont(a, 1));
        r.SetVoid();
    };
    h[704] = [](CHLLValue& r, const CHLLArgs& a) {
        // WriteFont writes all ten values or none, and the void result does not tell the script
        // which happened.
        if (const CNumeralSprite* sprite = Numeral::Of(a, 11))
            WriteFont(a, 1, sprite->GetFont());
        r.SetVoid();
    };
    h[705] = Numeral::Setter<bool, &CNumeralSprite::SetFullWidth, R::Void>;
    h[706] = Numeral::Getter<&CNumeralSprite::IsFullWidth>;
    // Rebuilt also for the value shown.
    h[707] = Numeral::Setter<int, &CNumeralSprite::SetValue>;
    h[708] = Numeral::Getter<&CNumeralSprite::GetValue>;
    h[709] = Numeral::Setter<bool, &CNumeralSprite::SetComma>;
    h[710] = Numeral::Getter<&CNumeralSprite::HasComma>;
    h[711] = Numeral::Setter<int, &CNumeralSprite::SetSpacing>;
    h[712] = Numeral::Getter<&CNumeralSprite::GetSpacing>;
    // Set through the view, which gets the state number as well, while 714 reads the digits
    // straight from the sprite.
    h[713] = SetViewInt<&CGUIPartsView::SetNumeralDigits>;
    h[714] = Numeral::Getter<&CNumeralSprite::GetDigits>;
    h[715] = SetArea<&CGUIPartsView::SetNumeralSurfaceArea>;
    h[716] = Numeral::Area<&CNumeralSprite::GetArea>;
    // A type outside 0 to 2 is ignored.
    h[717] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CNumeralSprite* sprite = Numeral::Of(a, 2))
            sprite->SetDisplayType(a[1].GetInt());
        r.SetVoid();
    };
    h[718] = Numeral::Getter<&CNumeralSprite::GetDisplayType>;
    // Like the other R::Void rows, this gives no sign of a missing part or state; 707, 709 and 711
    // answer false in that case.
    h[719] = Numeral::Setter<bool, &CNumeralSprite::SetZeroPadding, R::Void>;
    h[720] = Numeral::Getter<&CNumeralSprite::IsZeroPadded>;
}

} // namespace partsengine
