/*
 * Reads a message literal from one token or from an image and keeps its text as character map
 * indices.
 */
#include "adventure/advengine/MessageSyntax.h"

#include "adventure/advengine/TokenList.h"

namespace advengine {

bool CMessageSyntax::Parse(CTokenList& tokens, CCharMap& map, std::string&)
{
    const CToken& token = tokens.Next();
    if (!token.Is(CToken::kMessage))
        return false;
    m_message = map.InternIndices(token.text);
    // The token's text has no quotes, so the display text puts them back around it.
    SetText(map, "'" + token.text + "'");
    return true;
}

void CMessageSyntax::WriteFields(fileimage::CFileImageBitMaker& writer) const
{
    CCharMap::WriteIndices(writer, m_message);
}

bool CMessageSyntax::ReadFields(fileimage::CFileImageBitAnalyser& reader)
{
    return CCharMap::ReadIndices(reader, m_message);
}

} // namespace advengine
