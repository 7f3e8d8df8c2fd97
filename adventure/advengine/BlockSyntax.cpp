/*
 * Parses a lone brace into a block line and stores it in a compiled image as a single flag, true
 * for "{" and false for "}".
 */
#include "adventure/advengine/BlockSyntax.h"

#include "adventure/advengine/TokenList.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"

namespace advengine {

bool CBlockSyntax::Parse(CTokenList& tokens, CCharMap& map, std::string&)
{
    const CToken& token = tokens.Next();
    // Another token fails without an error text, and it has already been taken from the list.
    if (!token.Is(CToken::kOpenBrace) && !token.Is(CToken::kCloseBrace))
        return false;
    m_open = token.Is(CToken::kOpenBrace);
    SetText(map, token.text);
    return true;
}

void CBlockSyntax::WriteFields(fileimage::CFileImageBitMaker& writer) const
{
    writer.WriteBool(m_open);
}

bool CBlockSyntax::ReadFields(fileimage::CFileImageBitAnalyser& reader)
{
    return reader.ReadBool(m_open);
}

} // namespace advengine
