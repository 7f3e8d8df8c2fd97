#pragma once

#include <string_view>

namespace debugplugin {

// Numbers in texts that the debugger programs write, read as C's "%d" and
// "%f" read them (leading blanks, a sign, then as much of a number as there
// is; what follows is ignored), without the locale's say on the decimal
// point. False when no number starts the text.
bool ScanInt(std::string_view text, int& value);
bool ScanFloat(std::string_view text, float& value);

} // namespace debugplugin
