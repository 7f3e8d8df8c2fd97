#pragma once

#include <string_view>

namespace advengine {

// Numbers of scenario text as the C formats "%d" and "%f" read them
// (leading blanks, a sign, digits), without the locale and without
// undefined results: an integer beyond the int range keeps its low 32 bits.
// False when no digit starts the text.
bool ReadIntText(std::string_view text, int& out);
bool ReadFloatText(std::string_view text, float& out);

// Rounded toward zero; NaN and values outside the int range give INT_MIN.
int TruncateToInt(double value);
// value * sign without overflow: -INT_MIN stays INT_MIN.
int ApplySign(int value, bool negative);

} // namespace advengine
