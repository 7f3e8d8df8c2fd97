/*
 * Holds the text keys that the sprites' DumpEX and ReadEX share, so written settings are found
 * again on reading. Escaped bytes keep them independent of the source file's encoding; changing
 * one orphans existing EX text.
 */
#pragma once

// The EX keys of the sprite kinds' settings (code page 932).
namespace partsengine {

inline constexpr char kKeyCGName[] = "\x82\x62\x82\x66\x96\xbc";
inline constexpr char kKeyDeformation[] = "\x95\xcf\x8c\x60";
inline constexpr char kKeySurfaceArea[] =
    "\x83\x54\x81\x5b\x83\x74\x83\x46\x83\x43\x83\x58\x83\x47\x83\x8a\x83\x41";
inline constexpr char kKeyRectangleMode[] = "\x8b\xe9\x8c\x60\x83\x82\x81\x5b\x83\x68";
inline constexpr char kKeyTopLeft[] = "\x8d\xb6\x8f\xe3";
inline constexpr char kKeyTopRight[] = "\x89\x45\x8f\xe3";
inline constexpr char kKeyBottomLeft[] = "\x8d\xb6\x89\xba";
inline constexpr char kKeyBottomRight[] = "\x89\x45\x89\xba";

} // namespace partsengine
