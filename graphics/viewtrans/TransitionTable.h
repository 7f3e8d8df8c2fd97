#pragma once

#include "graphics/viewtrans/DXTransitionType.h"

#include <memory>

namespace viewtrans {

// The effect of a transition type 1 to 60, or null for numbers outside that
// range, for 53, and for the types whose effect this program does not draw
// yet.
std::unique_ptr<CDXTransitionType> MakeTransitionEffect(int type);

} // namespace viewtrans
