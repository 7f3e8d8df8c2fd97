/*
 * Turns scenario text into one function's lines and answers questions about them. ParseFile and
 * ParseText find the definition by name, collect its attributes and keep the body as tokens;
 * BuildLines later splits those tokens into line objects. The two steps are separate, so a
 * function can be found before its syntax is known to be good. Names, attributes and line texts
 * are index lists of m_map, which must therefore live and be cleared together with them. The
 * per-line getters check index and kind and fall back to neutral values.
 */
#include "adventure/advengine/FunctionSyntax.h"

#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/IFSyntax.h"
#include "adventure/advengine/MessageSyntax.h"
#include "adventure/advengine/TokenAnalyser.h"
#include "adventure/advengine/TokenList.h"
#include "foundation/filesystem/WholeFile.h"

namespace advengine {

namespace {

bool ReadText(const std::string& file, std::string& text)
{
    // A scenario's text: no writer comes near this.
    constexpr std::uint32_t kMaxFileBytes = 64u << 20;
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(file, kMaxFileBytes, bytes) != EBoundedRead::Read)
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Scenario files end with a line break, which is not part of the text.
CTokenAnalyser MakeAnalyser(std::string_view bytes)
{
    // The last byte is dropped without looking at it. The empty case needs its own branch because
    // 0 - 1 would wrap to a huge size.
    const std::size_t size = bytes.empty() ? 0 : bytes.size() - 1;
    return CTokenAnalyser(bytes.data(), bytes.data() + size);
}

// Past the next "{"; false when the text ends first.
bool SkipToBrace(CTokenAnalyser& tokens)
{
    for (;;) {
        const CToken token = tokens.Next();
        if (token.Is(CToken::kEnd))
            return false;
        if (token.Is(CToken::kOpenBrace))
            return true;
    }
}

// The tokens of a block whose "{" was read, up to the matching "}" (not
// included), or to the end of the text.
template <class TVisit>
void WalkBlock(CTokenAnalyser& tokens, TVisit visit)
{
    // Inner braces are passed to `visit`; only the matching "}" is held back. In "{ a { b } c }"
    // the depth runs 1, 2, 1, 0, and the visitor sees a, {, b, } and c.
    for (int depth = 1;;) {
        CToken token = tokens.Next();
        if (token.Is(CToken::kEnd))
            return;
        if (token.Is(CToken::kOpenBrace))
            ++depth;
        else if (token.Is(CToken::kCloseBrace) && --depth == 0)
            return;
        visit(std::move(token));
    }
}

} // namespace

void CFunctionSyntax::Clear()
{
    m_lines.clear();
    m_map.Clear();
    m_attributes.clear();
    m_body.clear();
    m_path.clear();
    m_linesBuilt = false;
}

// A failure leaves the path empty. After one, the attributes may still hold what was read before
// the text broke off, until the next Clear.
bool CFunctionSyntax::ParseFile(const std::string& file, std::string_view name)
{
    Clear();
    std::string text;
    if (!ReadText(file, text) || !ParseText(text, name))
        return false;
    // Set last, because ParseText clears the whole function, path included.
    m_path = file;
    return true;
}

bool CFunctionSyntax::ParseText(std::string_view bytes, std::string_view name)
{
    Clear();
    CTokenAnalyser tokens = MakeAnalyser(bytes);
    // Nothing but definitions may stand between definitions.
    for (;;) {
        // The scan stops at the first thing that does not begin with "void", so functions after
        // stray text are not found.
        if (tokens.IsAtEnd() || tokens.Next().text != "void")
            return false;
        if (tokens.Next().text == name) {
            tokens.Rewind();
            break;
        }
        // Another function: its parameters and attributes are skipped up to the "{", then its body
        // up to the matching "}". A "void" inside a body is thus never taken for a definition.
        if (!SkipToBrace(tokens))
            return false;
        WalkBlock(tokens, [](CToken&&) {});
    }
    // Reads the header of the wanted function up to its "{". Parameters and other tokens are
    // passed over; just the bracketed pairs are kept.
    for (;;) {
        const CToken token = tokens.Next();
        if (token.Is(CToken::kEnd))
            return false;
        if (token.Is(CToken::kOpenBrace))
            break;
        if (!token.Is(CToken::kOpenBracket))
            continue;
        // ["key", "value"]; anything else is passed over from the token
        // after the "[".
        tokens.Push();
        const CToken key = tokens.Next();
        const bool comma = tokens.Next().Is(CToken::kComma);
        const CToken value = tokens.Next();
        if (key.Is(CToken::kString) && comma && value.Is(CToken::kString) && tokens.Next().Is(CToken::kCloseBracket)) {
            tokens.Drop();
            // When a key appears twice, the later value replaces the earlier one.
            m_attributes.insert_or_assign(m_map.InternIndices(key.text), m_map.InternIndices(value.text));
        } else {
            tokens.Pop();
        }
    }
    // The body is kept as raw tokens and not checked here; syntax errors show up in BuildLines. A
    // body without its closing "}" is taken to the end of the text.
    WalkBlock(tokens, [this](CToken&& token) { m_body.push_back(std::move(token)); });
    return true;
}

std::vector<std::string> CFunctionSyntax::ListFunctionNames(const std::string& file)
{
    std::string text;
    return ReadText(file, text) ? ListFunctionNamesInText(text) : std::vector<std::string>();
}

std::vector<std::string> CFunctionSyntax::ListFunctionNamesInText(std::string_view bytes)
{
    std::vector<std::string> names;
    CTokenAnalyser tokens = MakeAnalyser(bytes);
    while (!tokens.IsAtEnd() && tokens.Next().text == "void") {
        CToken name = tokens.Next();
        // The name counts only once a "{" follows, so a definition cut off before its body is not
        // listed.
        if (!SkipToBrace(tokens))
            break;
        names.push_back(std::move(name.text));
        WalkBlock(tokens, [](CToken&&) {});
    }
    return names;
}

bool CFunctionSyntax::BuildLines(CToken& errorToken, std::string& errorText)
{
    // A second call does nothing and leaves the error arguments untouched, so the outcome of a
    // build is reported by the first call alone.
    if (m_linesBuilt)
        return true;
    m_linesBuilt = true;
    // Lines that are already present need no building, and an empty body is a valid function with
    // no lines.
    if (!m_lines.empty() || m_body.empty())
        return true;
    CTokenList tokens(m_body);
    while (tokens.HasMore()) {
        tokens.Save();
        // The line's first token, which an error points at.
        const CToken& first = tokens.Next();
        // The first token was only peeked at: restoring the position lets Parse start from that
        // same token.
        tokens.Restore();
        CLineSyntax line;
        if (!line.Parse(tokens, m_map, errorText)) {
            // All or nothing: lines that parsed before the failing one are dropped too, so a
            // script never walks half a function.
            m_lines.clear();
            errorToken = first;
            return false;
        }
        m_lines.push_back(std::move(line));
    }
    return true;
}

std::string CFunctionSyntax::GetAttribute(std::string_view key) const
{
    // FindIndices only looks up, where InternIndices would add to the map, which a const query
    // must not do.
    const auto found = m_attributes.find(m_map.FindIndices(key));
    return found == m_attributes.end() ? std::string() : m_map.IndicesToText(found->second);
}

const ILineSyntax* CFunctionSyntax::GetLine(int index) const
{
    // The shared range check for the per-line getters, so scripts may pass negative or too large
    // indices and get the neutral value.
    return index >= 0 && index < GetLineCount() ? m_lines[static_cast<std::size_t>(index)].Get() : nullptr;
}

template <class TLine>
const TLine* CFunctionSyntax::GetLineOf(int index, int kind) const
{
    const ILineSyntax* line = GetLine(index);
    // The kind check is what makes the static_cast valid. A caller must pass the kind that belongs
    // to TLine, because nothing else ties the two together.
    return line && line->GetKind() == kind ? static_cast<const TLine*>(line) : nullptr;
}

std::string CFunctionSyntax::GetLineText(int index) const
{
    std::string text;
    if (const ILineSyntax* line = GetLine(index))
        line->GetText(text, m_map);
    return text;
}

int CFunctionSyntax::GetLineKind(int index) const
{
    const ILineSyntax* line = GetLine(index);
    return line ? line->GetKind() : ILineSyntax::kNoLine;
}

int CFunctionSyntax::GetLineNumber(int index) const
{
    const ILineSyntax* line = GetLine(index);
    return line ? line->GetLine() : 1;
}

int CFunctionSyntax::GetLineColumn(int index) const
{
    const ILineSyntax* line = GetLine(index);
    return line ? line->GetColumn() : 1;
}

std::string CFunctionSyntax::GetMessageText(int index) const
{
    const auto* line = GetLineOf<CMessageSyntax>(index, ILineSyntax::kMessage);
    return line ? line->GetMessage(m_map) : std::string();
}

const CFunctionCallSyntax* CFunctionSyntax::GetCallLine(int index) const
{
    return GetLineOf<CFunctionCallSyntax>(index, ILineSyntax::kCall);
}

std::string CFunctionSyntax::GetCallName(int index) const
{
    const auto* line = GetCallLine(index);
    return line ? line->GetFunctionName(m_map) : std::string();
}

std::string CFunctionSyntax::GetIfFunctionName(int index) const
{
    const auto* line = GetLineOf<CIFSyntax>(index, ILineSyntax::kIf);
    return line ? line->GetFunctionName(m_map) : std::string();
}

std::string CFunctionSyntax::GetIfArgument(int index) const
{
    const auto* line = GetLineOf<CIFSyntax>(index, ILineSyntax::kIf);
    return line ? line->GetArgument(m_map) : std::string();
}

int CFunctionSyntax::GetIfCompareValue(int index) const
{
    const auto* line = GetLineOf<CIFSyntax>(index, ILineSyntax::kIf);
    // 0 is also what a missing or different line gives, so a caller has to check the kind before
    // relying on it.
    return line ? line->GetCompareValue() : 0;
}

bool CFunctionSyntax::IsLowerCaseIf(int index) const
{
    const auto* line = GetLineOf<CIFSyntax>(index, ILineSyntax::kIf);
    return line && line->IsLowerCase();
}

bool CFunctionSyntax::ContainsLowerCaseIf() const
{
    // Before the build the body tokens are searched. The comparison is case-sensitive and limited
    // to word tokens, so neither "IF" nor an "if" inside a string counts.
    if (!m_linesBuilt) {
        for (const CToken& token : m_body)
            if (token.Is(CToken::kWord) && token.text == "if")
                return true;
        return false;
    }
    // After the build the lines are asked instead; a function whose build failed has none and
    // gives false.
    for (int i = 0; i < GetLineCount(); ++i)
        if (IsLowerCaseIf(i))
            return true;
    return false;
}

} // namespace advengine
