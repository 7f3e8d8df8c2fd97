/*
 * Forwards highlight, display progress and font operations to the text sprite of one state.
 * EnsureText makes the sprite a text sprite first, for setters and queries alike, and a null from
 * it turns a setter into a no-op and gives a query its fallback value.
 */
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/text/TextSprite.h"

namespace partsengine {

CTextSprite* CGUIPartsView::EnsureText(int state)
{
    return static_cast<CTextSprite*>(EnsureSprite(kSpriteText, state));
}

void CGUIPartsView::SetTextHighlight(int start, int count, int red, int green, int blue, int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->SetHighlight(start, count, red, green, blue);
}

void CGUIPartsView::AddTextHighlight(int start, int count, int red, int green, int blue, int state)
{
    // The range is a start and a length, not two ends: start 2 with count 3 covers characters 2 to
    // 4.
    if (CTextSprite* sprite = EnsureText(state))
        sprite->AddHighlight(start, count, red, green, blue);
}

void CGUIPartsView::ClearTextHighlights(int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->ClearHighlights();
}

void CGUIPartsView::FinishTextDisplay(int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->FinishDisplay();
}

bool CGUIPartsView::IsTextDisplayFinished(int state)
{
    const CTextSprite* sprite = EnsureText(state);
    // A bad state reads as not finished, so waiting on such a state would not end by itself.
    return sprite && sprite->IsDisplayFinished();
}

void CGUIPartsView::SetFontType(int type, int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->SetFontType(type);
}

void CGUIPartsView::SetFontSize(int size, int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->SetFontSize(size);
}

void CGUIPartsView::SetFontWeight(float weight, int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->SetFontWeight(weight);
}

void CGUIPartsView::SetFontEdgeWeight(float weight, int state)
{
    if (CTextSprite* sprite = EnsureText(state))
        sprite->SetFontEdgeWeight(weight);
}

textsurface::CTextSurfaceProperty CGUIPartsView::GetFontProperty(int state)
{
    const CTextSprite* sprite = EnsureText(state);
    // Returned by value: changing the result leaves the sprite's font as it is, and the setters
    // above are the way to alter it.
    return sprite ? sprite->GetDecoration().property : textsurface::CTextSurfaceProperty();
}

} // namespace partsengine
