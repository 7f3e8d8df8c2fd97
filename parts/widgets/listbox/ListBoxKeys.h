#pragma once

// The EX keys of the list box (code page 932); the size, CG name, font and
// spacing keys are those every widget uses.
namespace partsengine::listboxkeys {

inline constexpr char kLineHeight[] = "\x8d\x73\x82\xcc\x8d\x82\x82\xb3";
inline constexpr char kMargin[] = "\x83\x7d\x81\x5b\x83\x57\x83\x93";
inline constexpr char kScrollPosition[] = "\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b\x88\xca\x92\x75";
inline constexpr char kSelectedIndex[] = "\x91\x49\x91\xf0\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4e\x83\x58";
inline constexpr char kItems[] = "\x83\x8a\x83\x58\x83\x67\x93\xe0\x97\x65";

} // namespace partsengine::listboxkeys
