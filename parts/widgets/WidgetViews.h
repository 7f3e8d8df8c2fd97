#pragma once

namespace partsengine {

// A kind's "PartsEngine" functions are not here: parts/script serves them,
// one source per kind (ButtonFunctions.cpp and the like), most through the
// row shapes of parts/script/WidgetShapes.h.

// Enters the view creator of every widget kind built so far into the parts
// engine's table; made once by whoever makes the parts engine (the host's
// component table, the tests' parts frame). Kinds not built stay out, so a
// part asked for one stays as it is.
void RegisterWidgetViews();

} // namespace partsengine
