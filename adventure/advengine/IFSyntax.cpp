/*
 * Reads a condition line, from script tokens or from an image, into a function name, an optional
 * argument and the integer to compare with. Parse checks the whole line before it stores anything,
 * so a rejected line adds nothing to the character map. WriteFields and ReadFields must keep the
 * same field order.
 */
#include "adventure/advengine/IFSyntax.h"

#include "adventure/advengine/ADVEngineTexts.h"
#include "adventure/advengine/NumberText.h"
#include "adventure/advengine/TokenList.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"

namespace advengine {

bool CIFSyntax::Parse(CTokenList& tokens, CCharMap& map, std::string& error)
{
    // Failing here sets no error, so the caller may try another kind of line. After the keyword,
    // each failure names the missing part.
    const CToken& keyword = tokens.Next();
    if (!keyword.Is(CToken::kWord) || (keyword.text != "if" && keyword.text != "IF"))
        return false;
    // Each step in turn: the token it needs, and the error without it.
    const auto expect = [&](int kind, const char* text) -> const CToken* {
        const CToken& token = tokens.Next();
        if (token.Is(kind))
            return &token;
        error = text;
        return nullptr;
    };
    const CToken* function = nullptr;
    if (!expect(CToken::kOpenParen, texts::kIfNoOpen) || !(function = expect(CToken::kWord, texts::kIfNoFunction)) ||
        !expect(CToken::kOpenParen, texts::kIfNoFunctionOpen))
        return false;
    std::string argument;
    // The argument is optional: a token of another kind is put back for the closing parenthesis
    // check, and the argument stays empty.
    if (const CToken& token = tokens.Next(); token.Is(CToken::kString))
        argument = token.text;
    else
        tokens.Back();
    const CToken* number = nullptr;
    // Each "=" is a token of its own: "= =" reads as "==" too.
    if (!expect(CToken::kCloseParen, texts::kIfNoFunctionClose) || !expect(CToken::kEquals, texts::kIfOnlyEquals) ||
        !expect(CToken::kEquals, texts::kIfOnlyEquals) ||
        !(number = expect(CToken::kInteger, texts::kIfOnlyNumber)) || !expect(CToken::kCloseParen, texts::kIfNoClose))
        return false;
    m_function = map.InternIndices(function->text);
    m_argument = map.InternIndices(argument);
    // The result needs no check because an integer token starts with a digit. A minus is a
    // separate token, so none arrives here.
    ReadIntText(number->text, m_compareValue);
    m_lowerCase = keyword.text == "if";
    // The text is rebuilt with fixed spacing and without the argument's quotes: if(f("a")==3) is
    // shown as if (f(a) == 3).
    SetText(map, keyword.text + " (" + function->text + "(" + argument + ") == " + number->text + ")");
    return true;
}

void CIFSyntax::WriteFields(fileimage::CFileImageBitMaker& writer) const
{
    CCharMap::WriteIndices(writer, m_function);
    CCharMap::WriteIndices(writer, m_argument);
    writer.WriteInt32(m_compareValue);
    writer.WriteBool(m_lowerCase);
}

bool CIFSyntax::ReadFields(fileimage::CFileImageBitAnalyser& reader)
{
    return CCharMap::ReadIndices(reader, m_function) && CCharMap::ReadIndices(reader, m_argument) &&
           reader.ReadInt32(m_compareValue) && reader.ReadBool(m_lowerCase);
}

} // namespace advengine
