/*
 * Answers queries and seeks on the Flat sprite of one state. Each call goes through EnsureFlat,
 * which makes the sprite the Flat kind or yields null, and each method turns that null into its
 * own neutral answer.
 */
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/FlatSpriteInterface.h"

namespace partsengine {

IFlatSprite* CGUIPartsView::EnsureFlat(int state)
{
    // A non-null result may still be of another type, so the type is compared before the downcast.
    CSprite* sprite = EnsureSprite(kSpriteFlat, state);
    // Only the Flat library's creator makes sprites of the type.
    return sprite && sprite->GetType() == kSpriteFlat ? static_cast<IFlatSprite*>(sprite) : nullptr;
}

std::string CGUIPartsView::GetFlatName(int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    return sprite ? sprite->GetFlatName() : std::string();
}

bool CGUIPartsView::IsFlatAtEnd(int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    // Without a sprite the answer is true, so a caller that waits for the end is not kept waiting.
    return !sprite || sprite->IsAtEnd();
}

bool CGUIPartsView::SeekFlatToEnd(int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    return sprite && sprite->SeekToEnd();
}

bool CGUIPartsView::SeekFlat(int frame, int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    return sprite && sprite->SeekFrame(frame);
}

std::string CGUIPartsView::GetFlatSoundProxy(const std::string& name, int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    return sprite ? sprite->GetSoundProxy(name) : std::string();
}

std::string CGUIPartsView::GetFlatInformation(int state)
{
    IFlatSprite* sprite = EnsureFlat(state);
    return sprite ? sprite->GetFlatInformation() : std::string();
}

} // namespace partsengine
