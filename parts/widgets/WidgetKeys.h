#pragma once

#include "parts/flat/FlatTexts.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/text/TextKeys.h"

// The EX keys of the widget models (code page 932); the CG and Flat names,
// the text, its position, the line spacing and the font keys are those the
// sprites use.
namespace partsengine {

inline constexpr char kKeySize[] = "\x83\x54\x83\x43\x83\x59";
inline constexpr char kKeyEnabled[] = "\x97\x4c\x8c\xf8";
// "文字間隔": the pixels after each character of a widget's text.
inline constexpr char kKeyTextSpacing[] = "\x95\xb6\x8e\x9a\x8a\xd4\x8a\x75";
inline constexpr char kKeyButtonColor[] = "\x83\x7b\x83\x5e\x83\x93\x82\xcc\x90\x46";

// The suffixes of the state pictures, appended to a widget's CG or Flat name.
inline constexpr char kSuffixNormal[] = "\x81\x5e\x92\xca\x8f\xed";
inline constexpr char kSuffixOnCursor[] = "\x81\x5e\x83\x49\x83\x93";
inline constexpr char kSuffixDown[] = "\x81\x5e\x83\x5f\x83\x45\x83\x93";
inline constexpr char kSuffixDisabled[] = "\x81\x5e\x96\xb3\x8c\xf8";

} // namespace partsengine
