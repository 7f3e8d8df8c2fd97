#pragma once

#include <string>

namespace partsengine {

class CConstructionSprite;
class CTextFieldModel;

// A text field's background: the CG of the name when there is one (the
// surface at least the field's size), else the fill of the field's state
// (read-only or not) inside a two-pixel frame. A pixel-only surface when
// asked. Built at once.
void BuildTextFieldBackground(CConstructionSprite& back, const CTextFieldModel& model, const std::string& cgName,
                              int width, int height, bool pixelOnly);

} // namespace partsengine
