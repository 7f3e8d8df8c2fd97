#pragma once

#include "sound/filter/ReverbProcess.h"

class IEXTreeReader;
class IWaveFormat;

namespace zure {

// The stages of a chain node's sub-trees, in order; a stage that cannot be
// made is skipped.
CFilterChain BuildFilterChain(IEXTreeReader* node, IWaveFormat* format);
// The stage a node's "種類" names, with its parameters; null for an unknown
// kind or values no stage can work with.
IFilterProcess* CreateFilter(IEXTreeReader* node, IWaveFormat* format);

} // namespace zure
