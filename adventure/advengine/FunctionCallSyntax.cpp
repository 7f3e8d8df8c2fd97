/*
 * Parses a call line from tokens, and writes and reads its compiled form. Parse takes the name,
 * hands a parenthesised list to ParseArguments and requires the closing semicolon. The name is
 * kept as character-map indices, so the same map is needed to turn it back into text. In the image
 * the name comes first, then the argument count, then the arguments, and ReadFields must keep to
 * the order WriteFields uses.
 */
#include "adventure/advengine/FunctionCallSyntax.h"

#include "adventure/advengine/ADVEngineTexts.h"
#include "adventure/advengine/TokenList.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"

namespace advengine {

bool CFunctionCallSyntax::Parse(CTokenList& tokens, CCharMap& map, std::string& error)
{
    const CToken& name = tokens.Next();
    // No error text is set here, unlike the failures after the name.
    if (!name.Is(CToken::kWord))
        return false;
    if (!tokens.Next().Is(CToken::kSemicolon)) {
        // The token was no semicolon, so it is put back and read again as the possible "(".
        tokens.Back();
        if (!tokens.Next().Is(CToken::kOpenParen)) {
            error = texts::kCallNoOpen;
            return false;
        }
        if (!ParseArguments(tokens, map, error))
            return false;
        if (!tokens.Next().Is(CToken::kSemicolon)) {
            error = texts::kCallNoSemicolon;
            return false;
        }
    }
    m_function = map.InternIndices(name.text);
    // The display text is rebuilt from the parsed parts, not copied from the source: "name;" is
    // shown as "name();", and arguments are joined with ", " whatever the spacing was.
    std::string text = name.text + "(";
    for (std::size_t i = 0; i < m_arguments.size(); ++i)
        text += (i ? ", " : "") + m_arguments[i].GetDisplayText(map);
    SetText(map, text + ");");
    return true;
}

bool CFunctionCallSyntax::ParseArguments(CTokenList& tokens, CCharMap& map, std::string& error)
{
    const CToken& first = tokens.Next();
    if (first.Is(CToken::kCloseParen))
        return true;
    tokens.Back();
    // A leading comma stands for an empty first argument.
    if (first.Is(CToken::kComma)) {
        // The comma itself was put back and is read by the loop below. So "(, 5)" gives two
        // arguments, an empty one and 5, and "(,)" gives two empty ones.
        m_arguments.emplace_back();
    } else if (!m_arguments.emplace_back().Parse(tokens, map)) {
        error = texts::kBadValue;
        return false;
    }
    while (tokens.HasMore()) {
        const CToken& token = tokens.Next();
        if (token.Is(CToken::kCloseParen))
            return true;
        if (!token.Is(CToken::kComma)) {
            error = texts::kNoCommaAfterArgument;
            return false;
        }
        // Nothing readable after a comma is an empty argument; reading goes
        // on right after the comma.
        tokens.Save();
        if (m_arguments.emplace_back().Parse(tokens, map)) {
            tokens.Drop();
        } else {
            // The failed attempt may have left parts in the value, so a fresh one replaces it. The
            // element itself stays, which keeps the later arguments at their right positions.
            m_arguments.back() = CValueSyntax();
            tokens.Restore();
        }
    }
    return true;
}

void CFunctionCallSyntax::WriteFields(fileimage::CFileImageBitMaker& writer) const
{
    CCharMap::WriteIndices(writer, m_function);
    writer.WriteInt32(static_cast<int>(m_arguments.size()));
    for (const CValueSyntax& argument : m_arguments)
        argument.Write(writer);
}

bool CFunctionCallSyntax::ReadFields(fileimage::CFileImageBitAnalyser& reader)
{
    std::int32_t count = 0;
    // A count of 0 or below reads no arguments and still succeeds.
    if (!CCharMap::ReadIndices(reader, m_function) || !reader.ReadInt32(count))
        return false;
    // Each argument takes at least 38 bits, so a damaged count ends with the
    // stream rather than with a huge allocation.
    for (std::int32_t i = 0; i < count; ++i)
        if (!m_arguments.emplace_back().Read(reader))
            return false;
    return true;
}

} // namespace advengine
