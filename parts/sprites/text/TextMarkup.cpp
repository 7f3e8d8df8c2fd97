/*
 * Cuts Shift_JIS text with "${...}" tags into tokens and reads the words inside the tags.
 * TakeTextToken peels one token off the front and SplitTextTokens repeats it to the end;
 * GetTagName and GetTagWords take a tag token apart, and SplitAttribute with the number readers
 * turns its words into decoration values. Tokens, names and words are views, so the text they were
 * cut from must outlive them. The scans step by CharacterLength, because the second byte of a
 * two-byte character can have the value of "}" or "{".
 */
#include "parts/sprites/text/TextMarkup.h"

#include "foundation/debuglog/DebugLog.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/sprites/text/TextKeys.h"
#include "platform/ShiftJIS.h"

#include <algorithm>
#include <charconv>

namespace partsengine {

namespace {

// How many CQuietMarkupLog live on this thread.
thread_local int g_quietMarkupLogs = 0;

// The length of the character at i: two for a lead byte with a byte after
// it, else one.
std::size_t CharacterLength(std::string_view text, std::size_t i)
{
    // A lead byte that ends the text counts as one byte, so a step never goes past the end and
    // text[i] stays in range in the loops that use it.
    return IsShiftJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

bool StartsTag(std::string_view text, std::size_t i) { return text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{'; }

// Where the "}" closing a tag that starts at 0 lies (after the "{",
// skipping double-quoted parts and two-byte characters whole), or npos.
std::size_t FindTagEnd(std::string_view text)
{
    // The text must start with "${", which is why the scan starts at 2. In ${a "}" b} the "}" at 5
    // is quoted and passed over, and 9 is returned. A quote left open hides each "}" after it, so
    // the answer is npos.
    bool quoted = false;
    for (std::size_t i = 2; i < text.size(); i += CharacterLength(text, i)) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '}' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

// The order is the cell number: entry i names cell i + 1 in CellFromName.
const char* const kCellNames[9] = {"\x8d\xb6\x8f\xe3", "\x92\x86\x8f\xe3", "\x89\x45\x8f\xe3",
                                   "\x8d\xb6\x92\x86", "\x92\x86\x92\x86", "\x89\x45\x92\x86",
                                   "\x8d\xb6\x89\xba", "\x92\x86\x89\xba", "\x89\x45\x89\xba"};

int ClampColor(int value) { return std::clamp(value, 0, 255); }

} // namespace

std::pmr::vector<std::string_view> SplitCharacters(std::string_view text, std::pmr::memory_resource* resource)
{
    std::pmr::vector<std::string_view> characters(resource);
    // At most one character a byte.
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterLength(text, i);
        if (text[i] != '\n')
            characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

int CountCharacters(std::string_view text)
{
    // Follows the rule of SplitCharacters without making a list, so the count equals the size of
    // that list. Change both together.
    int count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i))
        if (text[i] != '\n')
            ++count;
    return count;
}

// A count and not a flag, so that these can nest: logging comes back when the last one goes. The
// count belongs to the thread, so one must be destroyed on the thread that made it.
CQuietMarkupLog::CQuietMarkupLog() { ++g_quietMarkupLogs; }

CQuietMarkupLog::~CQuietMarkupLog() { --g_quietMarkupLogs; }

std::string_view TakeTextToken(std::string_view& text, bool tags)
{
    // i is the length of the token so far. With tags on, "ab\n${pos 1}c" comes off in four calls:
    // "ab", "\n", "${pos 1}" and "c". Text that is not empty gives a token of at least one byte,
    // and the loop in SplitTextTokens relies on that to end.
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            if (i == 0)
                i = 1;
            break;
        }
        if (tags && StartsTag(text, i)) {
            if (i > 0)
                break;
            // The tag starts at 0 here, as FindTagEnd needs: a tag found further on has already
            // ended the token before it.
            const std::size_t end = FindTagEnd(text);
            if (end != std::string_view::npos) {
                i = end + 1;
                break;
            }
            if (g_quietMarkupLogs == 0)
                WriteDebugLog(kUnclosedTag);
            // The "$" is plain text; the scan goes on after it.
            i = 1;
            // A later "${" can still be a tag. In ${a "${b} the open quote leaves the first one
            // unclosed, so the token stops before the second and the next call returns ${b}.
            continue;
        }
        i += CharacterLength(text, i);
    }
    const std::string_view token = text.substr(0, i);
    text.remove_prefix(i);
    return token;
}

std::pmr::vector<std::string_view> SplitTextTokens(std::string_view text, bool tags, bool showLineBreaks,
                                                   std::pmr::memory_resource* resource)
{
    std::pmr::vector<std::string_view> tokens(resource);
    while (!text.empty()) {
        const std::string_view token = TakeTextToken(text, tags);
        // This token views a string literal and not the text. With line breaks shown, "a\nb"
        // becomes "a", " ", "\n", "b".
        if (showLineBreaks && token == "\n")
            tokens.emplace_back(" ");
        tokens.push_back(token);
    }
    return tokens;
}

std::string_view GetTagName(std::string_view token, bool tags)
{
    // The smallest tag, "${}", passes this test but has an empty name, the same answer as for
    // plain text. "${pos 7}" gives "pos".
    if (!tags || token.size() <= 2 || !token.starts_with("${") || !token.ends_with("}"))
        return {};
    const std::string_view inside = token.substr(2);
    return inside.substr(0, inside.find_first_of(" }"));
}

std::vector<std::string_view> GetTagWords(std::string_view token, std::string_view separators)
{
    std::vector<std::string_view> words;
    const std::string_view name = GetTagName(token, true);
    // A tag without a name, such as "${ a}", still has its words read; only a token that does not
    // start as a tag gives none.
    if (name.empty() && !token.starts_with("${"))
        return words;
    // Between the name and the closing "}".
    std::string_view rest = token.substr(std::min(token.size(), 2 + name.size()));
    if (rest.ends_with("}"))
        rest.remove_suffix(1);
    // With a space as separator, ${font size=20 r=255} gives "size=20" and "r=255". Separators in
    // a row make no empty words, and quote marks stay part of the word they are in.
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < rest.size();) {
        if (rest[i] == '"')
            quoted = !quoted;
        if (!quoted && separators.find(rest[i]) != std::string_view::npos) {
            if (i > start)
                words.push_back(rest.substr(start, i - start));
            start = ++i;
            continue;
        }
        i += CharacterLength(rest, i);
    }
    if (start < rest.size())
        words.push_back(rest.substr(start));
    return words;
}

namespace {

// The whole word as a number; an optional "+" before it.
template <class T>
bool ParseWord(std::string_view word, T& value)
{
    // std::from_chars reads a "-" but refuses a "+", so the "+" is taken off first.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    T result{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), result);
    // The number must use up the word: "12px" fails because reading stops at "p", and a number too
    // large for T fails with an error. The caller's value is then left as it was.
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
        return false;
    value = result;
    return true;
}

} // namespace

bool ParseIntWord(std::string_view word, int& value) { return ParseWord(word, value); }

bool ParseFloatWord(std::string_view word, float& value)
{
    if (!ParseWord(word, value))
        return false;
    // The font weight setters of CTextSprite use the same function, so a weight written in a tag
    // follows the same rule as one set from code.
    value = textsurface::UsableWeight(value);
    return true;
}

int CellFromName(std::string_view word)
{
    for (int i = 0; i < 9; ++i)
        if (word == kCellNames[i])
            return i + 1;
    return 0;
}

bool SplitAttribute(std::string_view word, std::string_view& name, std::string_view& value)
{
    // The text "a=b=c" is refused at its second "=", while x="a=b" splits into x and "a=b" with
    // the quotes kept. Either side may be empty: "r=" succeeds with an empty value, which the
    // number readers then refuse. On false, name and value are untouched.
    std::size_t split = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < word.size(); i += CharacterLength(word, i)) {
        if (word[i] == '"')
            quoted = !quoted;
        else if (word[i] == '=' && !quoted) {
            if (split != std::string_view::npos)
                return false;
            split = i;
        }
    }
    if (split == std::string_view::npos)
        return false;
    name = word.substr(0, split);
    value = word.substr(split + 1);
    return true;
}

void ApplyFontAttribute(CTextDecoration& decoration, std::string_view word)
{
    std::string_view name, value;
    if (!SplitAttribute(word, name, value))
        return;
    textsurface::CTextSurfaceProperty& p = decoration.property;
    // These two are the fractional values and return here, before the value is read as an int. For
    // the names below, a value like "12.5" is not a whole int and the word is ignored.
    if (name == "bold" || name == "edge") {
        float number = 0.0f;
        if (ParseFloatWord(value, number))
            (name == "bold" ? p.weight : p.edgeWeight) = number;
        return;
    }
    // Colour parts are clamped, so "r=300" stores 255 and "r=-5" stores 0; type, size, leading and
    // tracking are stored as read.
    int number = 0;
    if (!ParseIntWord(value, number))
        return;
    if (name == "type")
        p.fontType = number;
    else if (name == "size")
        p.size = number;
    else if (name == "r")
        p.color.r = ClampColor(number);
    else if (name == "g")
        p.color.g = ClampColor(number);
    else if (name == "b")
        p.color.b = ClampColor(number);
    else if (name == "er")
        p.edgeColor.r = ClampColor(number);
    else if (name == "eg")
        p.edgeColor.g = ClampColor(number);
    else if (name == "eb")
        p.edgeColor.b = ClampColor(number);
    else if (name == "leading")
        decoration.leading = number;
    else if (name == "tracking")
        decoration.tracking = number;
}

} // namespace partsengine
