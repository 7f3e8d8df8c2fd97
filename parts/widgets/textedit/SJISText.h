#pragma once

#include <string>

// The character operations of the text boxes over code page 932 text: a
// lead byte and the byte after it are one character, a lead byte that ends
// the text stands alone (the rule of script strings, which these share).
namespace partsengine {

int CountSJISChars(const std::string& text);
// The first character, taken off the text; empty for an empty text. A text
// that is one lone lead byte loses it and gives an empty result.
std::string PopFirstSJISChar(std::string& text);
// The last whole character, taken off the text; a text ending in a lone
// lead byte is left alone and gives an empty result.
std::string PopLastSJISChar(std::string& text);
// Keeps the first count characters; never splits a two-byte character.
void TruncateSJISText(std::string& text, int count);
// The characters from first up to (not including) last, clamped to the text.
std::string SJISRange(const std::string& text, int first, int last);
// The byte length of the character starting at the offset.
std::size_t SJISCharLength(const std::string& text, std::size_t at);

} // namespace partsengine
