#pragma once

// The EX keys of the panel (code page 932); its size is "サイズ", as every
// widget's.
namespace partsengine {

// "色"
inline constexpr char kKeyPanelColor[] = "\x90\x46";
// "アルファグラデーション"
inline constexpr char kKeyAlphaGradation[] = "\x83\x41\x83\x8B\x83\x74\x83\x40\x83\x4F\x83\x89\x83\x66\x81\x5B\x83\x56"
                                             "\x83\x87\x83\x93";

} // namespace partsengine
