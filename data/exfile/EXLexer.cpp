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

constexpr std::string_view kNameDelimiters = " \"'\r\n\t(),;[]{}+-*/<>%&|~^=@";
constexpr std::string_view kSingleCharacterTokens = "%&()*+,-/;<=>@[]^{|}~";

constexpr std::array<bool, 256> MakeByteSet(std::string_view bytes)
{
    std::array<bool, 256> set{};
    for (char c : bytes)
        set[static_cast<std::uint8_t>(c)] = true;
    return set;
}

constexpr std::array<bool, 256> kIsNameDelimiter = MakeByteSet(kNameDelimiters);
constexpr std::array<bool, 256> kIsSingleCharacterToken = MakeByteSet(kSingleCharacterTokens);

int SingleCharacterKind(std::uint8_t c)
{
    switch (c) {
    case '%': return kTokPercent;
    case '&': return kTokAmpersand;
    case '(': return kTokOpenParen;
    case ')': return kTokCloseParen;
    case '*': return kTokAsterisk;
    case '+': return kTokPlus;
    case ',': return kTokComma;
    case '-': return kTokMinus;
    case '/': return kTokSlash;
    case ';': return kTokSemicolon;
    case '<': return kTokLess;
    case '=': return kTokAssign;
    case '>': return kTokGreater;
    case '@': return kTokAt;
    case '[': return kTokOpenBracket;
    case ']': return kTokCloseBracket;
    case '^': return kTokCaret;
    case '{': return kTokOpenBrace;
    case '|': return kTokBar;
    case '}': return kTokCloseBrace;
    case '~': return kTokTilde;
    default: return kTokError;
    }
}

int NameKind(std::string_view name)
{
    if (name == "const" || name == "int" || name == "float" || name == "string" || name == "key")
        return kTokKeyword;
    if (name == "#EX" || name == "#define" || name == "#include" || name == "#gamename" || name == "#EOF")
        return kTokDirective;
    if (name == "true" || name == "false")
        return kTokNumber;
    return kTokName;
}

bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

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
    m_end = bytes + (bytes ? size : 0);
    m_braceDepth = 0;
    m_lineCounted = bytes;
    m_line = 1;
}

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

int CEXLexer::LineAt(const std::uint8_t* at)
{
    if (at > m_lineCounted) {
        m_line += static_cast<int>(std::count(m_lineCounted, at, '\n'));
        m_lineCounted = at;
    }
    return m_line;
}

bool CEXLexer::IsDelimiterAt(const std::uint8_t* at) const
{
    return at >= m_end || kIsNameDelimiter[*at] || IsFullWidthSpace(at, m_end);
}

const std::uint8_t* CEXLexer::NameEnd(const std::uint8_t* from) const
{
    const std::uint8_t* at = from;
    while (!IsDelimiterAt(at)) {
        // A two-byte character is taken whole, so its trail byte is never a
        // delimiter.
        at += IsShiftJISLeadByte(*at) && at + 1 < m_end ? 2 : 1;
    }
    return at;
}

void CEXLexer::SkipLineComment()
{
    const std::uint8_t* lineFeed = std::find(m_position, m_end, '\n');
    m_position = lineFeed == m_end ? m_end : lineFeed + 1;
}

bool CEXLexer::SkipBlockComment()
{
    const int openedAt = LineAt(m_position);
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
            ++at;
        }
    }
    m_log.AddLine(std::string(kMsgLexOpenCommentStart) + IntToString(openedAt) + kMsgLexOpenCommentEnd);
    return false;
}

bool CEXLexer::SkipBlanksAndComments()
{
    while (true) {
        while (m_position < m_end) {
            const std::uint8_t c = *m_position;
            if (c == '\t' || c == '\r' || c == ' ' || (c == '\n' && m_braceDepth <= 0))
                ++m_position;
            else if (c == 0x81 && IsFullWidthSpace(m_position, m_end))
                m_position += 2;
            else
                break;
        }
        if (m_position >= m_end)
            return true;
        const std::uint8_t c = *m_position;
        const std::uint8_t next = m_position + 1 < m_end ? m_position[1] : 0;
        if ((c == '/' && next == '/') || (c == '#' && next == '#') ||
            (c == '.' && (m_position == m_begin || m_position[-1] == '\n' || m_position[-1] == '\0'))) {
            SkipLineComment();
        } else if (c == '/' && next == '*') {
            if (!SkipBlockComment())
                return false;
        } else {
            return true;
        }
    }
}

STextToken CEXLexer::ReadToken()
{
    if (!SkipBlanksAndComments())
        return STextToken("", kTokError, 0);
    const int line = LineAt(m_position);
    if (m_position >= m_end)
        return STextToken("", kTokEndOfText, line);
    const std::uint8_t c = *m_position;
    if (IsShiftJISLeadByte(c))
        return ReadName(line);
    if (c == '\n') {
        ++m_position;
        return STextToken(";", kTokLineBreak, line);
    }
    if (c == '"')
        return ReadString(line);
    if (c == ':')
        return ReadToolConstant(line);
    if (IsDigit(c))
        return ReadNumber(line);
    if (kIsSingleCharacterToken[c]) {
        ++m_position;
        return STextToken(View(m_position - 1, m_position), SingleCharacterKind(c), line);
    }
    return ReadName(line);
}

STextToken CEXLexer::ReadName(int line)
{
    const std::uint8_t* end = NameEnd(m_position);
    const std::string_view name = View(m_position, end);
    m_position = end;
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
        if (c == '"') {
            contentEnd = m_position;
            ++m_position;
            break;
        }
        if (IsShiftJISLeadByte(c) || (c == '\\' && m_position + 1 < m_end)) {
            const std::uint8_t next = m_position + 1 < m_end ? m_position[1] : 0;
            std::size_t taken = m_position + 1 < m_end ? 2 : 1;
            if (c == '\\' && (next == 'n' || next == '"' || next == '\\')) {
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
            m_position += taken;
            continue;
        }
        if (c == '\r' || c == '\n') {
            text.append(run, m_position);
            m_log.AddLine(FormatString(kMsgLexLineBreakInString, text.c_str()));
            return STextToken("", kTokError, line);
        }
        ++m_position;
    }
    if (contentEnd > m_position)
        contentEnd = m_position;
    if (!copied)
        return STextToken(View(run, contentEnd), kTokString, line);
    text.append(run, contentEnd);
    return STextToken(m_texts->Keep(std::move(text)), kTokString, line);
}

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
    while (at < m_end && (IsDigit(*at) || (*at == '.' && !hasPoint))) {
        hasPoint = hasPoint || *at == '.';
        ++at;
    }
    const std::string_view text = View(m_position, at);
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
        if (tooLarge)
            value = 0;
    }
    m_position = at;
    if (tooLarge) {
        m_log.AddLine(kMsgLexHexRange);
        return STextToken("", kTokError, line);
    }
    return STextToken(m_texts->Keep(IntToString(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)))),
                      kTokNumber, line);
}

} // namespace exfile
