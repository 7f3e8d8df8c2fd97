#pragma once

#include "parts/sprites/SpriteKeys.h"

// The EX keys of construction records and of the construction sprite
// (code page 932); the font and text keys are the sprite kinds' shared ones.
namespace partsengine {

inline constexpr char kKeyCommand[] = "\x83\x52\x83\x7d\x83\x93\x83\x68";
inline constexpr char kKeyInterpolation[] = "\x95\xe2\x8a\xd4\x83\x5e\x83\x43\x83\x76";
inline constexpr char kKeySourceRect[] = "\x8c\xb3\x8b\xe9\x8c\x60";
inline constexpr char kKeyDestinationRect[] = "\x90\xe6\x8b\xe9\x8c\x60";
inline constexpr char kKeyColor1[] = "\x90\x46\x82\x50";
inline constexpr char kKeyColor2[] = "\x90\x46\x82\x51";
inline constexpr char kKeyCharacterSpacing[] = "\x95\xb6\x8e\x9a\x8a\xd4\x8a\x75";
inline constexpr char kKeyLineSpacing[] = "\x8d\x73\x8a\xd4\x8a\x75";
inline constexpr char kKeyWhole[] = "\x91\x53\x91\xcc";
inline constexpr char kKeyBlur[] = "\x83\x75\x83\x89\x81\x5b";
inline constexpr char kKeyProcessList[] = "\x8e\xe8\x8f\x87\x83\x8a\x83\x58\x83\x67";
inline constexpr char kKeyProcess[] = "\x8e\xe8\x8f\x87";

} // namespace partsengine
