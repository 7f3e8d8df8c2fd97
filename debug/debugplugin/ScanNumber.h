#pragma once

#include <string_view>

namespace debugplugin {

// Numbers in texts that the debugger programs write, read as C's "%d" and
// "%f" read them (leading blanks, a sign, then as much of a number as there
// is; what follows is ignored), without the locale's say on the decimal
// point. False when no number starts the text. Each looks at the text once
// and copies none of it.
bool ScanInt(std::string_view text, int& value);
bool ScanFloat(std::string_view text, float& value);

// The text from its first character that is not one of the blanks the two
// skip.
std::string_view SkipScanBlanks(std::string_view text);

} // namespace debugplugin
