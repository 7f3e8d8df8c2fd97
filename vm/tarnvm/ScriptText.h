#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text operations of script strings. Texts are code page 932: a lead
// byte (IsShiftJISLeadByte) and the byte after it are one character, every
// other byte is one character of its own, and a lead byte that ends the
// text stands alone. Positions and counts are in characters; nothing
// ever matches or cuts inside a two-byte character.
namespace tarnvm::scripttext {

// The text as a number, read as "%d" / "%f" read after full-width digits
// and the full-width full stop have become their ASCII forms; 0 when no
// number starts the text.
int ToInt(std::string_view text);
float ToFloat(std::string_view text);

int CharCount(std::string_view text);

// Appends a character: codes below 256 as one byte, larger codes as
// code / 256 then code % 256. A zero byte ends the text.
void PushBack(std::string& text, int code);
void PopBack(std::string& text);
// Nothing for an index outside the text; everything from the index when
// fewer than count + 1 characters follow it, or for a negative count.
void Erase(std::string& text, int index, int count);
// Up to count characters from start (negative start: 0); empty for a count
// below 1 or a start at or past the end.
std::string Substr(std::string_view text, int start, int count);
std::string Substr(std::string_view text, int start);
// t before character index: in front for an index below 1, at the end for
// one at or past the end.
std::string Insert(std::string_view text, int index, std::string_view t);

// Character index of the first or last place where t begins; an empty t
// matches at every character. -1 when none.
int Find(std::string_view text, std::string_view t);
int FindLast(std::string_view text, std::string_view t);
bool StartsWith(std::string_view text, std::string_view t);
bool EndsWith(std::string_view text, std::string_view t);
// Every occurrence of from replaced by to; an empty from replaces nothing.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

// Padded with the character code to width bytes, in front or behind. A
// two-byte code pads in whole characters, so an odd shortfall leaves the
// result one byte short.
std::string Pad(std::string_view text, int width, int code, bool inFront);

// ASCII and full-width Latin letters.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Blanks: space, form feed, line feed, carriage return, tabs and the
// full-width space.
inline constexpr std::string_view kBlanks = " \f\n\r\t\v\x81\x40";
// Without the characters of set at the front and/or the end.
std::string Trim(std::string_view text, std::string_view set, bool front, bool end);

// The pieces between separator characters (empty pieces are dropped), with
// each separator as a piece of its own when keep is set.
std::vector<std::string> Split(std::string_view text, std::string_view separators, bool keep);

} // namespace tarnvm::scripttext
