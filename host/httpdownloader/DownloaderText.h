#pragma once

#include <string>

// The downloader's text helpers: code page 932 <-> UTF-8 one character at
// a time, with "*" for what does not convert, and a two-letter byte
// encoding for form data.
namespace httpdownloader {

// UTF-8 (one to four bytes, no overlong forms, no surrogates) to code page
// 932. Bytes 0x00 to 0x7F are copied. A character code page 932 does not
// hold, or a bad or cut-off sequence, becomes one "*" and conversion goes
// on at the byte after it. True when every character converted.
bool ConvertUtf8ToCp932(std::string& text);

// Code page 932 to UTF-8. Bytes 0x00 to 0x1F and 0x7F are copied; a byte
// that starts no character (0x80, 0xA0, 0xFD to 0xFF), a lead byte not
// followed by a trail byte, a code without a character and the duplicate
// codes 0xED40 to 0xEEFC become "*", one per character; the byte after a
// lone lead byte starts the next character. True when every character
// converted.
bool ConvertCp932ToUtf8(std::string& text);

// Every byte b becomes 'A' + b / 26 and 'A' + b % 26 (0 is "AA", 255 "JV").
void EncodeLetters(std::string& text);

// Every pair p, q becomes (p * 26 + q + 37) mod 256, which undoes the
// encoding and takes any two bytes. False, with the text unchanged, for an
// odd length.
bool DecodeLetters(std::string& text);

} // namespace httpdownloader
