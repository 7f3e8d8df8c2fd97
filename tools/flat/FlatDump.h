#pragma once

#include <string>

namespace partsengine {
class CFlatData;
}

namespace flattool {

// Everything the reader saw of a Flat, as text: the header, every library
// entry, every time line with its layers and keys (graphic keys by the
// fields that differ from a new key's), then the information text.
std::string DumpFlat(partsengine::CFlatData& flat);

} // namespace flattool
