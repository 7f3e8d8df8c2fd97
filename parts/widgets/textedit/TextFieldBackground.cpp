/*
 * Draws the background of a text field into a construction sprite, either from a named CG or as a
 * filled and framed box in the model's colours.
 */
#include "parts/widgets/textedit/TextFieldBackground.h"

#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/textedit/TextFieldModel.h"

#include <algorithm>

namespace partsengine {

// The pixel-only request matters just for the plain box. A CG is copied unscaled to the top left
// corner: a field of 100 x 20 with a CG of 120 x 16 gets a surface of 120 x 20.
void BuildTextFieldBackground(CConstructionSprite& back, const CTextFieldModel& model, const std::string& cgName,
                              int width, int height, bool pixelOnly)
{
    back.ClearProcesses();
    if (!cgName.empty()) {
        int cgWidth = 0, cgHeight = 0;
        GetCGPictureSize(cgName, cgWidth, cgHeight);
        if (back.CreateSurface(std::max(width, cgWidth), std::max(height, cgHeight)))
            back.AddCGPartCopy(cgName, 0, 0, cgWidth, cgHeight, 0, 0, cgWidth, cgHeight, 0);
    } else if (pixelOnly ? back.CreatePixelOnlySurface(width, height) : back.CreateSurface(width, height)) {
        const STextFieldColor& fill = model.IsReadOnly() ? model.GetReadOnlyBackgroundColor() : model.GetBackgroundColor();
        const STextFieldColor& frame = model.GetFrameColor();
        back.AddFill(0, 0, width, height, fill.r, fill.g, fill.b);
        // The inner ring of the frame, one pixel in from each side: for 100 x 20 it is 98 x 18 at
        // (1, 1), around which the next call draws the outer ring.
        back.AddRectangle(1, 1, width - 2, height - 2, frame.r, frame.g, frame.b);
        back.AddRectangle(0, 0, width, height, frame.r, frame.g, frame.b);
    }
    back.Build();
}

} // namespace partsengine
