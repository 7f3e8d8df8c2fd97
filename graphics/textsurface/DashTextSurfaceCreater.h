#pragma once

#include "graphics/textsurface/TextComposer.h"
#include "graphics/textsurface/TextSurfaceProperty.h"

namespace textsurface {

// Bars up to this many pixels on a side are always drawn; the renderer
// refuses larger ones.
inline constexpr int kLargestDashBar = 0x7FFF / CTextComposer::kScale;

// Renders a horizontal bar (a dash in a text) as a character surface with
// the property's colours, bold and edge. No lock: its callers keep to one
// thread.
class CDashTextSurfaceCreater : public CTextComposer {
public:
    // A new width x height surface with one reference, or null.
    ISurface* Create(int width, int height, const CTextSurfaceProperty& property);
};

// The program-wide dash renderer, made and destroyed with the text-surface
// manager.
CDashTextSurfaceCreater* GetDashTextSurfaceCreater();
void SetDashTextSurfaceCreater(CDashTextSurfaceCreater* creater);

} // namespace textsurface

// The program-wide dash renderer's Create, one thread at a time; null
// before the text surfaces start.
ISurface* CreateDashTextSurface(int width, int height, const textsurface::CTextSurfaceProperty& property);
