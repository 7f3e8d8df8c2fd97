/*
 * Turns the bytes of a Shift-JIS text into tokens, each with a kind, its text and the line it
 * begins on. Tokenize resets the state through Begin and then reads token after token until the
 * end or the first error. ReadToken first skips blanks and comments, then lets the next byte
 * choose the reader, looking bytes up in tables built at compile time. The readers share
 * m_position and m_line, so whoever passes over a line feed must count it. Token text is a view of
 * the input where possible; text that differs from the input is kept in the CTokenTexts given to
 * Begin.
 */
#include "data/exfile/EXLexer.h"

#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/TokenTexts.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace exfile {

namespace {

// The full stop, the colon and '#' are absent, so they run on inside a name: "a:b" is one name,
// and "a.b" is read whole before ReadName rejects it.
constexpr std::string_view kNameDelimiters = " \"'\r\n\t(),;[]{}+-*/<>%&|~^=@";
// What a byte does inside a name: goes on, ends it, or begins a two-byte
// character (whose 0x81 0x40, the full-width space, ends it too).
enum ENameByte : std::uint8_t { kNamePlain, kNameEnd, kNameLead };

constexpr std::array<std::uint8_t, 256> MakeNameBytes()
{
    // Zero-filled, which makes each byte kNamePlain until the loops below say otherwise.
    std::array<std::uint8_t, 256> bytes{};
    for (char c : kNameDelimiters)
        bytes[static_cast<std::uint8_t>(c)] = kNameEnd;
    for (int c = 0; c < 256; ++c) {
        if (IsShiftJISLeadByte(static_cast<std::uint8_t>(c)))
            bytes[static_cast<std::size_t>(c)] = kNameLead;
    }
    return bytes;
}

// What a byte does where a token may begin: a blank, a line feed, maybe a
// full-width space or a comment, or nothing (the token begins).
enum ESkipByte : std::uint8_t { kSkipNone, kSkipBlank, kSkipLineFeed, kSkipWideSpace, kSkipSlash, kSkipHash, kSkipDot };

constexpr std::array<std::uint8_t, 256> MakeSkipBytes()
{
    std::array<std::uint8_t, 256> bytes{};
    bytes['\t'] = bytes['\r'] = bytes[' '] = kSkipBlank;
    bytes['\n'] = kSkipLineFeed;
    // 0x81 also leads many other two-byte characters, so the second byte must still be checked
    // before this counts as a space.
    bytes[0x81] = kSkipWideSpace;
    bytes['/'] = kSkipSlash;
    bytes['#'] = kSkipHash;
    bytes['.'] = kSkipDot;
    return bytes;
}

// The kind of each one-character token; 0 (kTokError) for other bytes.
constexpr std::array<std::uint8_t, 256> MakeSingleCharacterKinds()
{
    // Quote, digits, colon and line feed are left out because what they begin depends on more than
    // the one byte. The slash can be here because comments are skipped before this table is asked.
    std::array<std::uint8_t, 256> kinds{};
    const std::pair<char, int> singles[] = {
        {'%', kTokPercent}, {'&', kTokAmpersand},   {'(', kTokOpenParen},    {')', kTokCloseParen},
        {'*', kTokAsterisk}, {'+', kTokPlus},       {',', kTokComma},        {'-', kTokMinus},
        {'/', kTokSlash},   {';', kTokSemicolon},   {'<', kTokLess},         {'=', kTokAssign},
        {'>', kTokGreater}, {'@', kTokAt},          {'[', kTokOpenBracket},  {']', kTokCloseBracket},
        {'^', kTokCaret},   {'{', kTokOpenBrace},   {'|', kTokBar},          {'}', kTokCloseBrace},
        {'~', kTokTilde}};
    for (const auto& [c, kind] : singles)
        kinds[static_cast<std::uint8_t>(c)] = static_cast<std::uint8_t>(kind);
    return kinds;
}

// Bytes a string takes as they stand, without a second look: all but the
// quote, the backslash, line ends and lead bytes.
constexpr std::array<bool, 256> MakePlainStringBytes()
{
    // Lead bytes need the second look because a trail byte may equal a backslash: in 0x83 0x5C the
    // 0x5C belongs to the character and escapes nothing.
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c)
        plain[static_cast<std::size_t>(c)] = !IsShiftJISLeadByte(static_cast<std::uint8_t>(c)) && c != '"' &&
                                             c != '\\' && c != '\r' && c != '\n';
    return plain;
}

constexpr std::array<std::uint8_t, 256> kNameBytes = MakeNameBytes();
constexpr std::array<bool, 256> kPlainStringBytes = MakePlainStringBytes();
constexpr std::array<std::uint8_t, 256> kSkipBytes = MakeSkipBytes();
constexpr std::array<std::uint8_t, 256> kSingleCharacterKinds = MakeSingleCharacterKinds();
// The zero-filled entries of kSingleCharacterKinds mean "no such token", and ReadToken tests for
// that with kTokError.
static_assert(kTokError == 0);

// The comparison is case-sensitive. "true" and "false" become number tokens, not keywords, and a
// directive's name includes its '#'.
int NameKind(std::string_view name)
{
    // Most names are none of these, and their length alone tells.
    switch (name.size()) {
    case 3:
        return name == "int" || name == "key" ? kTokKeyword : name == "#EX" ? kTokDirective : kTokName;
    case 4:
        return name == "true" ? kTokNumber : name == "#EOF" ? kTokDirective : kTokName;
    case 5:
        return name == "const" || name == "float" ? kTokKeyword : name == "false" ? kTokNumber : kTokName;
    case 6:
        return name == "string" ? kTokKeyword : kTokName;
    case 7:
        return name == "#define" ? kTokDirective : kTokName;
    case 8:
        return name == "#include" ? kTokDirective : kTokName;
    case 9:
        return name == "#gamename" ? kTokDirective : kTokName;
    default:
        return kTokName;
    }
}

bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Needs both bytes inside the text; a lone 0x81 at the very end is no space.
bool IsFullWidthSpace(const std::uint8_t* at, const std::uint8_t* end)
{
    return at + 1 < end && at[0] == 0x81 && at[1] == 0x40;
}

} // namespace

void CEXLexer::Begin(const std::uint8_t* bytes, std::size_t size, CTokenTexts& texts)
{
    m_texts = &texts;
    m_begin = bytes;
    m_position = bytes;
    // A null pointer gives an empty text, whatever size says.
    m_end = bytes + (bytes ? size : 0);
    m_braceDepth = 0;
    m_line = 1;
}

// Appends to out and leaves the tokens already there alone. The end-of-text token is not stored.
// On an error out shrinks back to its length at entry, so the caller never sees half a text.
bool CEXLexer::Tokenize(const std::uint8_t* bytes, std::size_t size, std::vector<STextToken>& out,
                        CTokenTexts& texts)
{
    Begin(bytes, size, texts);
    const std::size_t first = out.size();
    while (true) {
        STextToken token = Read();
        if (token.Is(kTokEndOfText))
            return true;
        if (token.Is(kTokError)) {
            out.resize(first);
            return false;
        }
        out.push_back(token);
    }
}

// The end of the text counts as a delimiter, so callers may pass the position just past the last
// byte.
bool CEXLexer::IsDelimiterAt(const std::uint8_t* at) const
{
    return at >= m_end || kNameBytes[*at] == kNameEnd || IsFullWidthSpace(at, m_end);
}

// Returns the end without moving m_position, but does advance m_line, so it must run only once
// over the same bytes. Taking pairs whole matters for 0x83 0x5B, whose second byte alone would be
// '[' and cut the name in two.
const std::uint8_t* CEXLexer::NameEnd(const std::uint8_t* from)
{
    const std::uint8_t* at = from;
    while (at < m_end) {
        const std::uint8_t kind = kNameBytes[*at];
        if (kind == kNamePlain) {
            ++at;
            continue;
        }
        if (kind == kNameEnd || IsFullWidthSpace(at, m_end))
            break;
        // A two-byte character is taken whole, so its trail byte is never a
        // delimiter; a line feed there still counts as a line.
        if (at + 1 < m_end) {
            m_line += at[1] == '\n';
            at += 2;
        } else {
            ++at;
        }
    }
    return at;
}

// The line feed is consumed with the comment, so even inside braces it gives no line-break token.
// Stopping right behind it also lets a full stop at the start of the next line be recognised.
void CEXLexer::SkipLineComment()
{
    const std::uint8_t* lineFeed = std::find(m_position, m_end, '\n');
    if (lineFeed == m_end) {
        m_position = m_end;
        return;
    }
    ++m_line;
    m_position = lineFeed + 1;
}

bool CEXLexer::SkipBlockComment()
{
    const int openedAt = m_line;
    int depth = 1;
    const std::uint8_t* at = m_position + 2;
    while (at < m_end) {
        if (at + 1 < m_end && at[0] == '/' && at[1] == '*') {
            ++depth;
            at += 2;
        } else if (at + 1 < m_end && at[0] == '*' && at[1] == '/') {
            at += 2;
            if (--depth == 0) {
                m_position = at;
                return true;
            }
        } else {
            m_line += *at == '\n';
            ++at;
        }
    }
    m_log.AddLine(std::string(kMsgLexOpenCommentStart) + IntToString(openedAt) + kMsgLexOpenCommentEnd);
    return false;
}

// Returns true at the first byte that may begin a token or at the end of the text; false means an
// unclosed block comment, already logged.
bool CEXLexer::SkipBlanksAndComments()
{
    while (m_position < m_end) {
        // 0 at the last byte matches none of the second bytes tested below.
        const std::uint8_t next = m_position + 1 < m_end ? m_position[1] : 0;
        switch (kSkipBytes[*m_position]) {
        case kSkipBlank:
            ++m_position;
            continue;
        case kSkipLineFeed:
            // Inside braces a line feed is a token.
            if (m_braceDepth > 0)
                return true;
            ++m_line;
            ++m_position;
            continue;
        case kSkipWideSpace:
            if (next != 0x40)
                return true;
            m_position += 2;
            continue;
        case kSkipSlash:
            if (next == '/') {
                SkipLineComment();
            } else if (next == '*') {
                if (!SkipBlockComment())
                    return false;
            } else {
                return true;
            }
            continue;
        case kSkipHash:
            if (next != '#')
                return true;
            SkipLineComment();
            continue;
        case kSkipDot:
            // A full stop opens a comment only where a line begins.
            if (m_position != m_begin && m_position[-1] != '\n' && m_position[-1] != '\0')
                return true;
            SkipLineComment();
            continue;
        default:
            return true;
        }
    }
    return true;
}

STextToken CEXLexer::ReadToken()
{
    // Most tokens follow a space or nothing: only other bytes need a closer
    // look.
    while (m_position < m_end && *m_position == ' ')
        ++m_position;
    if (m_position < m_end && kSkipBytes[*m_position] != kSkipNone && !SkipBlanksAndComments())
        return STextToken("", kTokError, 0);
    // Taken after the skipping, so the token gets its own line and not that of the blanks before
    // it.
    const int line = m_line;
    if (m_position >= m_end)
        return STextToken("", kTokEndOfText, line);
    const std::uint8_t c = *m_position;
    // Signs and operators are always single tokens here: "-5" gives a minus and then the number 5,
    // and "<=" gives two tokens.
    if (const int kind = kSingleCharacterKinds[c]; kind != kTokError) {
        ++m_position;
        return STextToken(View(m_position - 1, m_position), kind, line);
    }
    if (IsDigit(c))
        return ReadNumber(line);
    if (c == '"')
        return ReadString(line);
    // Reached only inside braces, as SkipBlanksAndComments takes line feeds elsewhere. The token
    // carries the line it ends, and its text is ";".
    if (c == '\n') {
        ++m_position;
        ++m_line;
        return STextToken(";", kTokLineBreak, line);
    }
    if (c == ':')
        return ReadToolConstant(line);
    // Lead bytes and every other byte begin a name.
    return ReadName(line);
}

// The line comes from the caller because NameEnd may advance m_line.
STextToken CEXLexer::ReadName(int line)
{
    const std::uint8_t* end = NameEnd(m_position);
    const std::string_view name = View(m_position, end);
    m_position = end;
    // A single quote gets here: it ends names but begins no other token, so the name before it is
    // empty.
    if (name.empty()) {
        m_log.AddLine(kMsgLexEmptyName);
        return STextToken("", kTokError, line);
    }
    // A trail byte is never 0x2E, so a plain search finds only real dots.
    if (name.find('.') != std::string_view::npos) {
        m_log.AddLine(FormatString(kMsgLexNameHasDot, std::string(name).c_str()));
        return STextToken("", kTokError, line);
    }
    return STextToken(name, NameKind(name), line);
}

// Without a closing quote the string runs to the end of the text. A bare line end inside it is an
// error, but one after a backslash is kept along with the backslash.
STextToken CEXLexer::ReadString(int line)
{
    ++m_position;
    // Bytes are taken as they stand up to the first escape that changes
    // them; only a string that has one is copied.
    const std::uint8_t* run = m_position;
    std::string text;
    bool copied = false;
    const std::uint8_t* contentEnd = m_end;
    while (m_position < m_end) {
        const std::uint8_t c = *m_position;
        if (kPlainStringBytes[c]) {
            ++m_position;
            continue;
        }
        if (c == '"') {
            contentEnd = m_position;
            ++m_position;
            break;
        }
        if (IsShiftJISLeadByte(c) || (c == '\\' && m_position + 1 < m_end)) {
            const std::uint8_t next = m_position + 1 < m_end ? m_position[1] : 0;
            std::size_t taken = m_position + 1 < m_end ? 2 : 1;
            if (c == '\\' && (next == 'n' || next == '"' || next == '\\')) {
                // Flushes the bytes since the last escape, then restarts the run behind this one.
                // For a\nb, text grows from "a" to "a" plus a line feed, and "b" is added after
                // the loop.
                text.append(run, m_position);
                text += next == 'n' ? '\n' : static_cast<char>(next);
                copied = true;
                m_position += taken;
                run = m_position;
                continue;
            }
            // An unknown escape keeps both bytes, and the whole character
            // when the second is a lead byte.
            if (c == '\\' && IsShiftJISLeadByte(next) && m_position + 2 < m_end)
                taken = 3;
            // The bytes taken after the first may be line feeds, which count.
            m_line += static_cast<int>(std::count(m_position + 1, m_position + taken, '\n'));
            m_position += taken;
            continue;
        }
        if (c == '\r' || c == '\n') {
            text.append(run, m_position);
            m_log.AddLine(FormatString(kMsgLexLineBreakInString, text.c_str()));
            return STextToken("", kTokError, line);
        }
        // Only a backslash that is the last byte of the text comes here; it is kept as it stands.
        ++m_position;
    }
    if (contentEnd > m_position)
        contentEnd = m_position;
    if (!copied)
        return STextToken(View(run, contentEnd), kTokString, line);
    text.append(run, contentEnd);
    return STextToken(m_texts->Keep(std::move(text)), kTokString, line);
}

// A single colon, or "::" at the end of the text, gives a tool constant with empty text. "::name"
// gives one whose text is the name without its colons.
STextToken CEXLexer::ReadToolConstant(int line)
{
    if (m_position + 1 >= m_end || m_position[1] != ':') {
        ++m_position;
        return STextToken("", kTokToolConstant, line);
    }
    m_position += 2;
    if (m_position >= m_end)
        return STextToken("", kTokToolConstant, line);
    if (IsDelimiterAt(m_position)) {
        m_log.AddLine(kMsgLexEmptyToolConstant);
        return STextToken("", kTokError, line);
    }
    STextToken name = ReadName(line);
    // The kind found by NameKind is replaced, so "::int" is a tool constant and no keyword. An
    // error must stay an error.
    if (!name.Is(kTokError))
        name.kind = kTokToolConstant;
    return name;
}

STextToken CEXLexer::ReadNumber(int line)
{
    if (m_position + 1 < m_end && m_position[1] == 'x')
        return ReadHexNumber(line);
    const std::uint8_t* at = m_position;
    bool hasPoint = false;
    // A second point ends the number: "1.2.3" is read as "1.2".
    while (at < m_end && (IsDigit(*at) || (*at == '.' && !hasPoint))) {
        hasPoint = hasPoint || *at == '.';
        ++at;
    }
    const std::string_view text = View(m_position, at);
    // The suffix is consumed but left out of the text: "1.5f" reads as "1.5". It counts only after
    // a point and before a delimiter, so "1.5foo" leaves "foo" for the next token.
    if (hasPoint && at < m_end && *at == 'f' && IsDelimiterAt(at + 1))
        ++at;
    m_position = at;
    return STextToken(text, kTokNumber, line);
}

STextToken CEXLexer::ReadHexNumber(int line)
{
    const std::uint8_t* at = m_position + 2;
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (; at < m_end && HexDigitValue(*at) >= 0; ++at) {
        value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(*at));
        tooLarge = tooLarge || value > 0xFFFFFFFFu;
        // Zeroing keeps the sum from overflowing while the remaining digits are still consumed;
        // tooLarge remembers the failure.
        if (tooLarge)
            value = 0;
    }
    m_position = at;
    if (tooLarge) {
        m_log.AddLine(kMsgLexHexRange);
        return STextToken("", kTokError, line);
    }
    // The token holds the decimal form, read as signed 32 bits: "0x10" becomes "16" and
    // "0xFFFFFFFF" becomes "-1". That text is nowhere in the input, so it has to be kept.
    return STextToken(m_texts->Keep(IntToString(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)))),
                      kTokNumber, line);
}

} // namespace exfile
