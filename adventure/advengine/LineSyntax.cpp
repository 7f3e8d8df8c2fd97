/*
 * Makes the right kind of line object and fills it from tokens or from an image. CLineSyntax
 * chooses the kind, by trial when parsing and by the stored number when reading, and keeps the
 * object only once it is complete. ILineSyntax handles the display text common to all lines and
 * leaves the rest to the kind's own WriteFields and ReadFields.
 */
#include "adventure/advengine/LineSyntax.h"

#include "adventure/advengine/ADVEngineTexts.h"
#include "adventure/advengine/BlockSyntax.h"
#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/IFSyntax.h"
#include "adventure/advengine/MessageSyntax.h"
#include "adventure/advengine/ScenarioImage.h"
#include "adventure/advengine/TokenList.h"
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"

namespace advengine {

namespace {

// Both braces share one class. An unknown number gives null, which Read must check because the
// number comes from the image.
std::unique_ptr<ILineSyntax> MakeLine(int kind)
{
    switch (kind) {
    case ILineSyntax::kCall: return std::make_unique<CFunctionCallSyntax>();
    case ILineSyntax::kMessage: return std::make_unique<CMessageSyntax>();
    case ILineSyntax::kIf: return std::make_unique<CIFSyntax>();
    case ILineSyntax::kOpenBlock:
    case ILineSyntax::kCloseBlock: return std::make_unique<CBlockSyntax>();
    default: return nullptr;
    }
}

} // namespace

bool ILineSyntax::Write(fileimage::CFileImageBitMaker& writer) const
{
    CCharMap::WriteIndices(writer, m_text);
    WriteFields(writer);
    return true;
}

bool ILineSyntax::Read(fileimage::CFileImageBitAnalyser& reader)
{
    return CCharMap::ReadIndices(reader, m_text) && ReadFields(reader);
}

bool CLineSyntax::Parse(CTokenList& tokens, CCharMap& map, std::string& error)
{
    m_line.reset();
    error.clear();
    tokens.Save();
    // Peeks at the first token for its position. The reference outlives Restore, since the list
    // hands out its stored tokens and not copies.
    const CToken& first = tokens.Next();
    tokens.Restore();
    // The if comes before the call because its keyword is an ordinary word token.
    for (const int kind : {ILineSyntax::kMessage, ILineSyntax::kOpenBlock, ILineSyntax::kIf, ILineSyntax::kCall}) {
        std::unique_ptr<ILineSyntax> line = MakeLine(kind);
        tokens.Save();
        if (line->Parse(tokens, map, error)) {
            // Success keeps the cursor behind the line and only forgets the saved position, while
            // a failed try goes back, so each kind starts at the same token.
            tokens.Drop();
            line->m_line = first.line;
            line->m_column = first.column;
            m_line = std::move(line);
            return true;
        }
        tokens.Restore();
        if (!error.empty())
            return false;
    }
    error = texts::kUnsupportedLine;
    return false;
}

bool CLineSyntax::Read(fileimage::CFileImageBitAnalyser& reader)
{
    m_line.reset();
    std::uint8_t kind = 0;
    if (!reader.ReadBits(kind, kScenarioLineKindBits))
        return false;
    std::unique_ptr<ILineSyntax> line = MakeLine(kind);
    if (!line || !line->Read(reader))
        return false;
    m_line = std::move(line);
    return true;
}

bool CLineSyntax::Write(fileimage::CFileImageBitMaker& writer) const
{
    if (!m_line)
        return false;
    writer.WriteBits(m_line->GetKind(), kScenarioLineKindBits);
    return m_line->Write(writer);
}

} // namespace advengine
