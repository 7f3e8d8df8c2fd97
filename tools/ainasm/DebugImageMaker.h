#pragma once

#include "tools/ainasm/AinImage.h"
#include "tools/ainasm/DebugImage.h"

#include <cstdint>
#include <string_view>

namespace ainasm {

// The debug information of an assembled program: the assembler text as the
// one source file, named `fileName`, with its text; each line's first
// instruction (-1 for a line without one) and, one line past the text, the
// end of the code, so that the last line's instructions have a bound too;
// a function record for every function, with its parameters and signature
// ("f(int a, string b)"); the structs with the functions named "S@..." as
// methods; the declared names of the globals, the functions' variables,
// the members and the constants; and the constants' tables. What the
// debug statement gives replaces or adds to this. `version` is used unless
// the debug statement names one.
SDebugImage MakeDebugImage(const SAinImage& image, std::string_view fileName, std::string_view text,
                           std::int32_t version);

} // namespace ainasm
