/*
 * Implements the script's string operations on Shift-JIS text, where a character takes one or two
 * bytes. Indices and counts given by the script are in characters, and the helpers at the top turn
 * them into byte offsets by walking from the start of the text, since a trail byte alone cannot be
 * told from a one-byte character. Pad is the exception and measures its width in bytes. Trimming
 * and splitting share a character set that keeps one-byte and two-byte members apart.
 */
#include "vm/tarnvm/ScriptText.h"

#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace tarnvm::scripttext {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

unsigned char Byte(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// A lead byte at the very end of the text has no partner and counts as one byte, so a walk never
// steps past the end.
std::size_t CharLength(std::string_view text, std::size_t at)
{
    return IsShiftJISLeadByte(Byte(text, at)) && at + 1 < text.size() ? 2 : 1;
}

// A one-byte character as its byte, a two-byte one as lead x 256 + trail.
int CharCode(std::string_view text, std::size_t at, std::size_t length)
{
    return length == 2 ? Byte(text, at) << 8 | Byte(text, at + 1) : Byte(text, at);
}

// Byte offset of character n; kNone when the text has no such character.
std::size_t CharOffset(std::string_view text, int n)
{
    // A position just after the last character is no character either: for "ab", n = 2 gives
    // kNone, as n = 0 does for an empty text.
    if (n < 0)
        return kNone;
    std::size_t at = 0;
    for (; n > 0 && at < text.size(); --n)
        at += CharLength(text, at);
    return at < text.size() ? at : kNone;
}

// Byte offset after up to count characters from `at`.
std::size_t Advance(std::string_view text, std::size_t at, int count)
{
    // Stops at the end of the text when fewer than count characters are left; a negative count
    // moves nothing.
    for (; count > 0 && at < text.size(); --count)
        at += CharLength(text, at);
    return at;
}

// Turns full-width digits and the full-width full stop into ASCII for the number parsers; other
// characters pass unchanged. For example 0x8251 is 2 above 0x824F and becomes '2'.
std::string Normalise(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharLength(text, at);
        const int code = CharCode(text, at, length);
        if (length == 2 && code >= 0x824F && code <= 0x8258)
            out += static_cast<char>('0' + (code - 0x824F));
        else if (length == 2 && code == 0x8144)
            out += '.';
        else
            out.append(text, at, length);
        at += length;
    }
    return out;
}

// One-byte members sit in a bit set and two-byte members in a list of codes, so a one-byte member
// never matches half of a two-byte character.
class CCharSet {
public:
    explicit CCharSet(std::string_view set)
    {
        for (std::size_t at = 0; at < set.size();) {
            const std::size_t length = CharLength(set, at);
            if (length == 1)
                m_bytes.set(Byte(set, at));
            else
                m_wide.push_back(CharCode(set, at, length));
            at += length;
        }
    }

    bool Contains(std::string_view text, std::size_t at, std::size_t length) const
    {
        if (length == 1)
            return m_bytes.test(Byte(text, at));
        return std::find(m_wide.begin(), m_wide.end(), CharCode(text, at, length)) != m_wide.end();
    }

private:
    std::bitset<256> m_bytes;
    std::vector<int> m_wide;
};

// Full-width A..Z are 0x8260..0x8279, a..z 0x8281..0x829A.
std::string ChangeCase(std::string_view text, bool toLower)
{
    // Changing case never changes a character's length, so the copy is edited in place. Walking by
    // whole characters keeps trail bytes that look like ASCII letters from being altered.
    std::string out(text);
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t length = CharLength(out, at);
        const unsigned char first = Byte(out, at);
        if (length == 1) {
            if (toLower && first >= 'A' && first <= 'Z')
                out[at] = static_cast<char>(first + ('a' - 'A'));
            else if (!toLower && first >= 'a' && first <= 'z')
                out[at] = static_cast<char>(first - ('a' - 'A'));
        } else if (first == 0x82) {
            const unsigned char second = Byte(out, at + 1);
            // Upper and lower case lie 0x21 apart in the trail byte: 0x60 + 0x21 = 0x81, and 0x79
            // + 0x21 = 0x9A.
            if (toLower && second >= 0x60 && second <= 0x79)
                out[at + 1] = static_cast<char>(second + 0x21);
            else if (!toLower && second >= 0x81 && second <= 0x9A)
                out[at + 1] = static_cast<char>(second - 0x21);
        }
        at += length;
    }
    return out;
}

} // namespace

int ToInt(std::string_view text)
{
    int value = 0;
    StringToInt(Normalise(text), value);
    return value;
}

float ToFloat(std::string_view text)
{
    const std::string normalised = Normalise(text);
    // strtof needs a terminated string, which the normalised copy gives; it reads the leading
    // number and yields 0 when there is none.
    return std::strtof(normalised.c_str(), nullptr);
}

int CharCount(std::string_view text)
{
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at))
        ++count;
    return count;
}

void PushBack(std::string& text, int code)
{
    // A two-byte code is stored lead byte first: 0x8260 becomes 0x82, 0x60.
    if (code >= 256) {
        text += static_cast<char>(code / 256);
        text += static_cast<char>(code % 256);
    } else {
        text += static_cast<char>(code);
    }
    // The text ends at its first zero byte, as its page will keep it.
    text.resize(std::min(text.size(), text.find('\0')));
}

// Finds the start of the last character by walking from the front; an empty text stays empty.
void PopBack(std::string& text)
{
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at))
        last = at;
    text.resize(last);
}

void Erase(std::string& text, int index, int count)
{
    const std::size_t from = CharOffset(text, index);
    if (from == kNone)
        return;
    // A negative count erases to the end; an index outside the text has already returned without a
    // change.
    const std::size_t to = count < 0 ? text.size() : Advance(text, from, count);
    text.erase(from, to - from);
}

std::string Substr(std::string_view text, int start, int count)
{
    if (count < 1)
        return {};
    // A negative start is taken as 0, and a start past the end gives an empty text.
    const std::size_t from = CharOffset(text, std::max(start, 0));
    if (from == kNone)
        return {};
    return std::string(text.substr(from, Advance(text, from, count) - from));
}

std::string Substr(std::string_view text, int start)
{
    const std::size_t from = CharOffset(text, std::max(start, 0));
    return from == kNone ? std::string() : std::string(text.substr(from));
}

std::string Insert(std::string_view text, int index, std::string_view t)
{
    // The bounds of Substr settle odd indices: 0 or less puts t in front of the whole text, and an
    // index past the end appends it.
    std::string out = Substr(text, 0, index);
    out += t;
    out += Substr(text, index);
    return out;
}

int Find(std::string_view text, std::string_view t)
{
    // The result counts characters, not bytes, and comparing only at character starts keeps a
    // match from beginning on a trail byte. An empty text gives -1, even for an empty t.
    int index = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at), ++index) {
        if (text.compare(at, t.size(), t) == 0)
            return index;
    }
    return -1;
}

int FindLast(std::string_view text, std::string_view t)
{
    int found = -1;
    int index = 0;
    for (std::size_t at = 0; at < text.size(); at += CharLength(text, at), ++index) {
        if (text.compare(at, t.size(), t) == 0)
            found = index;
    }
    return found;
}

bool StartsWith(std::string_view text, std::string_view t)
{
    return text.starts_with(t);
}

bool EndsWith(std::string_view text, std::string_view t)
{
    return text.ends_with(t);
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to)
{
    return ReplaceStrings(text, {{std::string(from), std::string(to)}});
}

std::string Pad(std::string_view text, int width, int code, bool inFront)
{
    // Computed in a wide signed type, so a text longer than the width gives a negative shortfall
    // instead of wrapping round.
    const long long shortfall = static_cast<long long>(width) - static_cast<long long>(text.size());
    if (shortfall <= 0)
        return std::string(text);
    std::string pad;
    if (code & 0xFF00) {
        const char pair[2] = {static_cast<char>(code / 256), static_cast<char>(code % 256)};
        pad.reserve(static_cast<std::size_t>(shortfall));
        // Only whole pairs are added, so an odd shortfall ends one byte short: 5 bytes padded to
        // 10 get two pairs and become 9.
        for (long long i = 0; i < shortfall / 2; ++i)
            pad.append(pair, 2);
    } else {
        pad.assign(static_cast<std::size_t>(shortfall), static_cast<char>(code));
    }
    return inFront ? pad + std::string(text) : std::string(text) + pad;
}

std::string ToLower(std::string_view text)
{
    return ChangeCase(text, true);
}

std::string ToUpper(std::string_view text)
{
    return ChangeCase(text, false);
}

// One forward pass finds both ends. With " " as the set and both sides on, "  a b " moves first to
// 2, then last to 3 after 'a' and to 5 after 'b'; the final space leaves last alone, and "a b"
// remains.
std::string Trim(std::string_view text, std::string_view set, bool front, bool end)
{
    const CCharSet characters(set);
    std::size_t first = 0;
    std::size_t last = 0; // after the last character outside the set
    bool skipping = front;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharLength(text, at);
        const bool inSet = characters.Contains(text, at, length);
        if (skipping && inSet) {
            first = at + length;
        } else {
            skipping = false;
            // Without end trimming each character past the skipped front moves last, so trailing
            // set characters are kept.
            if (!inSet || !end)
                last = at + length;
        }
        at += length;
    }
    // When skipping consumed the whole text, last is still 0 and the result is empty.
    return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

// Empty pieces are never added: "a,,b" split at "," gives "a" and "b", and with keep "a", ",",
// ",", "b".
std::vector<std::string> Split(std::string_view text, std::string_view separators, bool keep)
{
    const CCharSet characters(separators);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0;;) {
        std::size_t length = 0;
        while (at < text.size()) {
            length = CharLength(text, at);
            if (characters.Contains(text, at, length))
                break;
            at += length;
        }
        if (at > start)
            pieces.emplace_back(text.substr(start, at - start));
        if (at >= text.size())
            break;
        // The inner loop stopped on a separator, so length still holds that separator's size, one
        // or two bytes.
        if (keep)
            pieces.emplace_back(text.substr(at, length));
        at += length;
        start = at;
    }
    return pieces;
}

} // namespace tarnvm::scripttext
