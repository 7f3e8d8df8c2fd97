/*
 * Builds a widget's drawn picture as a construction program in a fixed order (surface, painter's
 * figures, text, then Build) and looks up the size of a CG by name.
 */
#include "parts/widgets/PlainPicture.h"

#include "images/cgmanager/CGManager.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"

namespace partsengine {

void BuildPlainPicture(CGUIPartsView& view, int state, const SPlainPicture& picture)
{
    if (picture.width < 1 || picture.height < 1)
        return;
    if (!view.CreateConstructionSurface(picture.width, picture.height, state))
        return;
    view.AddPainterProcesses(picture.painter, picture.width, picture.height, state);
    // Added after the painter's figures so that the text lies over them; a null text or font
    // leaves the picture without a label.
    if (picture.text && picture.font)
        view.AddConstructionText(picture.textX, picture.textY, *picture.text, *picture.font, picture.charSpacing,
                                 picture.lineSpacing, state);
    // The cast is valid only for a construction sprite, so null or another type ends here without
    // Build.
    CSprite* sprite = view.EnsureSprite(kSpriteConstruction, state);
    if (sprite && sprite->GetType() == kSpriteConstruction)
        static_cast<CConstructionSprite*>(sprite)->Build();
}

bool GetCGPictureSize(const std::string& name, int& width, int& height)
{
    cgmanager::CCGManager* manager = ::GetCGManager();
    int cgWidth = 0, cgHeight = 0;
    if (!manager || name.empty() || !manager->GetCGSize(name.c_str(), &cgWidth, &cgHeight))
        return false;
    width = cgWidth;
    height = cgHeight;
    return true;
}

} // namespace partsengine
