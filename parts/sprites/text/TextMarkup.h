#pragma once

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

class CTextDecoration;

// A text's characters: a lead byte and the byte after it are one, a line
// break is dropped, every other byte is one. The list comes from the
// resource (a layout's scratch).
std::pmr::vector<std::string_view> SplitCharacters(std::string_view text, std::pmr::memory_resource* resource);
int CountCharacters(std::string_view text);

// While one lives on this thread, an unclosed "${" is read as plain text
// without a log line: a part read a second time from the same image reports
// its text once.
class CQuietMarkupLog {
public:
    CQuietMarkupLog();
    ~CQuietMarkupLog();
    CQuietMarkupLog(const CQuietMarkupLog&) = delete;
    CQuietMarkupLog& operator=(const CQuietMarkupLog&) = delete;
};

// Takes the next token off the front of the text: a line break alone, a
// whole "${...}" tag (with tags on), or the text up to either. A "${" that
// no "}" closes is logged and read as plain text.
std::string_view TakeTextToken(std::string_view& text, bool tags);
// Every token in order, each a view of the text; with line breaks shown,
// a space token goes before each line break token. The list comes from the
// resource (a layout's scratch).
std::pmr::vector<std::string_view> SplitTextTokens(std::string_view text, bool tags, bool showLineBreaks,
                                                   std::pmr::memory_resource* resource);

// The name of a tag token ("pos", "/font", ...); empty for a token that is
// no tag, and for every token with tags off.
std::string_view GetTagName(std::string_view token, bool tags);
// The words after the tag's name, cut at the separators outside double
// quotes.
std::vector<std::string_view> GetTagWords(std::string_view token, std::string_view separators);

// A whole word as a decimal int (an optional sign, then digits only).
bool ParseIntWord(std::string_view word, int& value);
bool ParseFloatWord(std::string_view word, float& value);

// 1 to 9 for the nine cell names, 0 for any other word.
int CellFromName(std::string_view word);

// Applies one "name=value" word of a font or ruby tag; other words and
// values that do not read are ignored. Colours are kept in 0..255.
void ApplyFontAttribute(CTextDecoration& decoration, std::string_view word);
// The name and the value of a "name=value" word; false unless the word
// splits at "=" (outside quotes) into exactly two parts.
bool SplitAttribute(std::string_view word, std::string_view& name, std::string_view& value);

} // namespace partsengine
