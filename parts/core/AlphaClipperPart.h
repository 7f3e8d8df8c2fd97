#pragma once

#include "foundation/common/Interface.h"

class ISurface;

namespace ririduri {
class CSprite;
}

namespace partsengine {

// A part as the blenders below it hold it when its picture clips their
// alpha: counted, and able to name the surface its view shows now. The
// part object implements it.
class IAlphaClipperPart : public IInterface {
public:
    // The picture whose alpha clips: a plain part's surface, a panel's, the
    // inner panel's of a form; null for every other view. Borrowed.
    virtual ISurface* GetAlphaClipperSurface() = 0;
    // The engine sprite that shows that picture: its placed corners and
    // texture are the mask the sprites below draw through. Borrowed; null
    // when there is none.
    virtual ririduri::CSprite* GetAlphaClipperSprite() = 0;

protected:
    ~IAlphaClipperPart() = default;
};

} // namespace partsengine
