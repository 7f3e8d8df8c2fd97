#pragma once

#include "parts/sprites/SpriteKeys.h"

// The EX keys and texts of the text sprite (code page 932); the font, colour
// and spacing keys it shares with the other kinds are in SpriteKeys.h.
namespace partsengine {

inline constexpr char kKeyShowLineBreaks[] = "\x89\xfc\x8d\x73\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9";
inline constexpr char kKeyCharacterTime[] =
    "\x88\xea\x95\xb6\x8e\x9a\x95\xd3\x82\xe8\x82\xcc\x95\x5c\x8e\xa6\x8e\x9e\x8a\xd4";
inline constexpr char kKeyTextPosition[] = "\x83\x65\x83\x4c\x83\x58\x83\x67\x88\xca\x92\x75";
inline constexpr char kKeyTagProcessing[] = "\x83\x5e\x83\x4f\x8f\x88\x97\x9d\x97\x4c\x8c\xf8";
inline constexpr char kKeyDashJoining[] = "\x83\x5f\x83\x62\x83\x56\x83\x85\x8c\x8b\x8d\x87\x97\x4c\x8c\xf8";
inline constexpr char kKeyHighlights[] = "\x83\x6e\x83\x43\x83\x89\x83\x43\x83\x67";
// Followed by the element's number.
inline constexpr char kKeyElement[] = "\x97\x76\x91\x66";
inline constexpr char kKeyHighlightStart[] = "\x8a\x4a\x8e\x6e\x88\xca\x92\x75";
inline constexpr char kKeyHighlightCount[] = "\x95\xb6\x8e\x9a\x90\x94";
inline constexpr char kKeyTextDecoration[] = "\x83\x65\x83\x4c\x83\x58\x83\x67\x91\x95\x8f\xfc";
inline constexpr char kKeyRubyDecoration[] = "\x83\x8b\x83\x72\x91\x95\x8f\xfc";

inline constexpr char kKeyLeading[] = "\x8d\x73\x8a\xd4\x8a\x75";

// The long dash that runs of dashes join into one bar.
inline constexpr char kLongDash[] = "\x81\x5c";

// Logged for a "${" that no "}" closes.
inline constexpr char kUnclosedTag[] =
    "${ \x82\xc9\x91\xce\x89\x9e\x82\xb7\x82\xe9 } \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";

} // namespace partsengine
