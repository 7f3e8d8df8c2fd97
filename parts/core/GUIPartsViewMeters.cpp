/*
 * Gives access to the gauge, numeral and detection sprites of a part's states. Three small
 * templates hold the shared pattern: make the state's sprite the wanted kind, then read its CG
 * name or set its area, with an empty name or no effect when there is no sprite. The getters go
 * the same way, so asking for a name also changes the sprite's kind.
 */
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/SpriteRecords.h"

namespace partsengine {

namespace {

// The downcast is unchecked: the kind passed must be one whose sprites really are of class Sprite.
// Both gauge kinds share CGaugeSprite, so there the kind alone tells horizontal from vertical.
template <class Sprite>
Sprite* Ensure(CGUIPartsView& view, int kind, int state)
{
    return static_cast<Sprite*>(view.EnsureSprite(kind, state));
}

template <class Sprite>
std::string NameOf(CGUIPartsView& view, int kind, int state)
{
    const Sprite* sprite = Ensure<Sprite>(view, kind, state);
    return sprite ? sprite->GetCGName() : std::string();
}

template <class Sprite>
void SetAreaOf(CGUIPartsView& view, int kind, const common::CRect& area, int state)
{
    if (Sprite* sprite = Ensure<Sprite>(view, kind, state))
        sprite->SetArea(area);
}

} // namespace

std::string CGUIPartsView::GetHGaugeCGName(int state)
{
    return NameOf<CGaugeSprite>(*this, kSpriteHGauge, state);
}

void CGUIPartsView::SetHGaugeSurfaceArea(int x, int y, int width, int height, int state)
{
    SetAreaOf<CGaugeSprite>(*this, kSpriteHGauge, common::CRect(x, y, width, height), state);
}

std::string CGUIPartsView::GetVGaugeCGName(int state)
{
    return NameOf<CGaugeSprite>(*this, kSpriteVGauge, state);
}

void CGUIPartsView::SetVGaugeSurfaceArea(int x, int y, int width, int height, int state)
{
    SetAreaOf<CGaugeSprite>(*this, kSpriteVGauge, common::CRect(x, y, width, height), state);
}

std::string CGUIPartsView::GetNumeralCGName(int state)
{
    return NameOf<CNumeralSprite>(*this, kSpriteNumeral, state);
}

void CGUIPartsView::SetNumeralDigits(int count, int state)
{
    if (CNumeralSprite* sprite = Ensure<CNumeralSprite>(*this, kSpriteNumeral, state))
        sprite->SetDigits(count);
}

void CGUIPartsView::SetNumeralSurfaceArea(int x, int y, int width, int height, int state)
{
    SetAreaOf<CNumeralSprite>(*this, kSpriteNumeral, common::CRect(x, y, width, height), state);
}

bool CGUIPartsView::GetDetectionQuad(int (&corners)[8], int state)
{
    // Fetched before the loop, so a bad state leaves the caller's array untouched.
    const auto* sprite = Ensure<CRectangleDetectionSprite>(*this, kSpriteRectangleDetection, state);
    if (!sprite)
        return false;
    for (int i = 0; i < 4; ++i) {
        // The index is cast straight to ECorner, so the enumerators' values set the order of the
        // output. Corner 2 fills entries 4 and 5; an x of -2.7 is stored as -2, not -3.
        const SScreenPoint& corner = sprite->GetCorner(CRectangleDetectionSprite::ECorner(i));
        corners[2 * i] = TruncateToInt(corner.x);
        corners[2 * i + 1] = TruncateToInt(corner.y);
    }
    return true;
}

std::string CGUIPartsView::GetCGDetectionName(int state)
{
    return NameOf<CCGDetectionSprite>(*this, kSpriteCGDetection, state);
}

} // namespace partsengine
