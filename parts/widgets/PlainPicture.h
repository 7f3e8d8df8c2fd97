#pragma once

#include <string>

namespace textsurface {
class CTextSurfaceProperty;
}

namespace partsengine {

class CGUIPartsView;
class IAddConstructionPartsProcess;

// What a drawn state picture is made of: its size, its painter and the
// text written over it at a place.
struct SPlainPicture {
    int width = 0;
    int height = 0;
    IAddConstructionPartsProcess* painter = nullptr;
    int textX = 0;
    int textY = 0;
    const std::string* text = nullptr;
    const textsurface::CTextSurfaceProperty* font = nullptr;
    int charSpacing = 0;
    int lineSpacing = 0;
};

// The state's sprite made a construction sprite whose program draws the
// picture: an empty surface of the size, the painter's figures, the text.
// Nothing for a width or height below 1.
void BuildPlainPicture(CGUIPartsView& view, int state, const SPlainPicture& picture);

// The CG's size; false (the outputs left alone) without one.
bool GetCGPictureSize(const std::string& name, int& width, int& height);

} // namespace partsengine
