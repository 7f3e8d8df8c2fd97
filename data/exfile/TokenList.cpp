/*
 * Turns an EX text into a run of tokens with its constants replaced, handed out through a small
 * window. Prepare first tries to stream: one pass over the text collects the constants and the
 * positions of their statements, and a second pass cuts the text again, leaves those statements
 * out and expands names as they come. Texts that need includes or tool constants, or might grow
 * too long, are built as a whole list in m_tokens instead. Either way StartReading and Pull feed
 * the same window, so the reader sees no difference. Loading must come before Prepare.
 */
#include "data/exfile/TokenList.h"

#include "data/exfile/ConstantResolver.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXLexer.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/Numeral.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/DebugServices.h"

#include <algorithm>
#include <cstdint>

namespace exfile {

namespace {

bool IsWellFormedNumber(const STextToken& token)
{
    return IsEXIntegerText(token.text) || IsEXDecimalText(token.text) || token.text == "true" ||
           token.text == "false";
}

} // namespace

// The first reading of a text: every token once, through the constant
// statements. Only the statement being read is held; what the later stages
// need is noted on the way: the gaps the statements leave, the names kept,
// and what would need the whole list.
class CTokenList::CStatementSource final : public CConstantResolver::ISource {
public:
    CStatementSource(CEXErrorLog& log, const std::uint8_t* bytes, std::size_t size, CTokenTexts& texts) : m_lexer(log)
    {
        m_lexer.Begin(bytes, size, texts);
    }

    // Reads ahead until the position is held and gives null past the end of the text. The position
    // must not lie before m_first, as those tokens are gone.
    const STextToken* At(std::size_t position) override
    {
        while (position >= m_end && !m_done) {
            STextToken token;
            if (Read(token))
                Store(token);
        }
        return position < m_end ? &m_window.At(position - m_first) : nullptr;
    }

    void Keep(std::size_t position) override
    {
        Kept(position, m_window.At(position - m_first));
        // Nothing before a kept token is asked for again.
        const std::size_t passed = (position - m_first) / CTokenWindow::kBlockSize;
        // Only whole blocks can go, so the window may still start a little before the kept token.
        // At kBlockSize + 3 tokens past m_first one block goes, and the token is then at index 3.
        m_window.ForgetFront(passed);
        m_first += passed * CTokenWindow::kBlockSize;
    }

    // Keeps tokens from the position on until one starts a constant statement, and returns where
    // that one is, or the end of the text. Tokens already held from looking ahead are gone through
    // first; only then is the lexer read directly.
    std::size_t KeepUntilStatement(std::size_t position) override
    {
        for (; position < m_end; ++position) {
            if (StartsConstantStatement(m_window.At(position - m_first)))
                return position;
            Kept(position, m_window.At(position - m_first));
        }
        // Most tokens are no statement's: they are looked at once as they
        // are cut, and not held.
        m_window.ForgetFront(SIZE_MAX);
        // The window is now empty and starts at the position itself. Keeping m_first, m_end and
        // position equal in the loop lets Store put the statement's first token at index 0, where
        // At finds it.
        m_first = m_end;
        STextToken token;
        while (Read(token)) {
            if (StartsConstantStatement(token)) {
                Store(token);
                return position;
            }
            Kept(position, token);
            m_first = m_end = ++position;
        }
        return position;
    }

    // After the statements are read (which reads the text to its end).
    void Finish()
    {
        // When the statements failed early, the rest must still be cut: a lexical error further on
        // takes precedence, and an include or tool constant there changes the route.
        STextToken token;
        while (Read(token)) {
        }
        // A statement at the very end has no kept token after it to close its range.
        if (m_kept != m_end)
            m_statements.emplace_back(m_kept, m_end);
    }

    bool HasLexicalError() const { return m_lexicalError; }
    bool HasInclude() const { return m_hasInclude; }
    bool HasToolConstant() const { return m_hasToolConstant; }
    std::uint64_t KeptCount() const { return m_keptCount; }
    std::uint64_t KeptNames() const { return m_keptNames; }
    std::vector<std::pair<std::size_t, std::size_t>>& Statements() { return m_statements; }

private:
    // The next token, noting what it tells; false at the end.
    bool Read(STextToken& token)
    {
        if (m_done)
            return false;
        token = m_lexer.Read();
        if (token.Is(kTokEndOfText) || token.Is(kTokError)) {
            m_lexicalError = token.Is(kTokError);
            m_done = true;
            return false;
        }
        // The lexer makes no ill-formed number: digits with at most one
        // point, "true", "false", or a hexadecimal number's decimal form.
        m_hasInclude = m_hasInclude || (token.Is(kTokDirective) && token.text == "#include");
        m_hasToolConstant = m_hasToolConstant || token.Is(kTokToolConstant);
        return true;
    }

    void Store(const STextToken& token)
    {
        m_window.Append(m_end - m_first) = token;
        ++m_end;
    }

    // Positions must come in rising order. A jump past m_kept, the position expected next, means
    // that the tokens between belonged to statements: after 0, 1 and 2, keeping 8 records the
    // range from 3 up to but not including 8.
    void Kept(std::size_t position, const STextToken& token)
    {
        if (position != m_kept)
            m_statements.emplace_back(m_kept, position);
        m_kept = position + 1;
        ++m_keptCount;
        m_keptNames += token.Is(kTokName);
    }

    CEXLexer m_lexer;
    CTokenWindow m_window;
    // The window holds the positions from m_first up to but not including m_end, counted in tokens
    // from the start of the text.
    std::size_t m_first = 0;
    std::size_t m_end = 0;
    bool m_done = false;
    bool m_lexicalError = false;
    bool m_hasInclude = false;
    bool m_hasToolConstant = false;
    std::size_t m_kept = 0;
    std::uint64_t m_keptCount = 0;
    std::uint64_t m_keptNames = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_statements;
};

CTokenList::CTokenList(CEXErrorLog& log) : m_log(log) {}

CTokenList::~CTokenList() = default;

bool CTokenList::LoadFile(std::string_view path)
{
    m_path = std::string(path);
    std::vector<std::uint8_t> bytes;
    // An EX text is held to the bound of the data it makes.
    if (ReadWholeFile(path, kMaxEXUnpackedSize, bytes) != EBoundedRead::Read)
        return false;
    // Tokens are views into the text, so it is kept in m_texts and not in the local buffer.
    const std::string_view text = m_texts.Keep(std::string(bytes.begin(), bytes.end()));
    LoadText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return true;
}

// The bytes are not copied and must last as long as the tokens are read: streaming cuts them a
// second time while the reader advances. Null bytes count as an empty text.
void CTokenList::LoadText(const std::uint8_t* bytes, std::size_t size)
{
    m_bytes = bytes;
    m_size = bytes ? size : 0;
}

bool CTokenList::Prepare(IDebugFile* debugFile)
{
    bool ok = false;
    // True means the matter is settled, even by a failure that is already logged; only false leads
    // to the whole list.
    if (CanStream(debugFile, ok)) {
        if (ok)
            StartReading(true);
        return ok;
    }
    return PrepareWholeList(debugFile);
}

bool CTokenList::PrepareWholeList(IDebugFile* debugFile)
{
    std::vector<std::string> includes;
    // The order matters. Includes are spliced in before constants are resolved, so a constant from
    // an included text also holds in the including one. The first step that fails ends the work,
    // and reading never starts.
    if (!Tokenize() || !ResolveIncludes(includes) || !CheckNumbers() || !ResolveConstants() ||
        !ResolveToolConstants(debugFile))
        return false;
    StartReading(false);
    return true;
}

bool CTokenList::CanStream(IDebugFile* debugFile, bool& ok)
{
    // The statements' messages wait until the whole text has been cut:
    // a text that cannot be cut gets the lexical message alone.
    CEXErrorLog statementLog;
    CStatementSource source(m_log, m_bytes, m_size, m_texts);
    auto constants = std::make_unique<CConstantResolver>(statementLog);
    const bool statementsRead = constants->ReadStatements(source);
    source.Finish();
    if (source.HasLexicalError()) {
        ok = false;
        return true;
    }
    // These are the conditions under which ResolveIncludes and ResolveToolConstants have work to
    // do. They are tested before the statements' result, because a statement may fail only for
    // lack of an included constant; the whole list then resolves the constants anew and logs its
    // own messages.
    if ((!m_path.empty() && source.HasInclude()) || (debugFile && source.HasToolConstant()))
        return false;
    if (!statementsRead) {
        m_log.Append(statementLog);
        ok = false;
        return true;
    }
    // A list that might grow past its limit is made whole, where the exact
    // count is taken before anything is copied.
    const CConstantTable& table = constants->GetTable();
    // An upper bound that takes every kept name for the constant with the longest expansion. With
    // 100 tokens kept, 10 of them names, and a largest expansion of 5, it is 100 + 10 * 4 = 140.
    if (!table.IsEmpty() &&
        source.KeptCount() + source.KeptNames() * (table.GetLargestExpandedSize() - 1) > kMaxEXTextTokens)
        return false;
    m_statements = std::move(source.Statements());
    m_constants = std::make_unique<CConstantTable>(constants->TakeTable());
    ok = true;
    return true;
}

void CTokenList::StartReading(bool fromText)
{
    m_fromText = fromText;
    if (fromText) {
        m_lexer = std::make_unique<CEXLexer>(m_log);
        m_lexer->Begin(m_bytes, m_size, m_texts);
    }
    m_first = m_end = m_cursor = 0;
    // A text without tokens leaves no current token: null stands for the end.
    m_current = Pull() ? &m_window.At(0) : nullptr;
}

bool CTokenList::Pull()
{
    // The token is made in its place; the window counts it only once it is
    // there.
    STextToken& token = m_window.Append(m_end - m_first);
    if (m_fromText) {
        if (!NextFromText(token))
            return false;
    } else {
        if (m_listPosition == m_tokens.size())
            return false;
        token = m_tokens[m_listPosition++];
    }
    ++m_end;
    return true;
}

bool CTokenList::NextFromText(STextToken& token)
{
    while (true) {
        // An expansion under way is used up before the text goes on. Its tokens are handed out as
        // they are, without another look for constants.
        if (m_expansionPosition < m_expansion.size()) {
            token = m_expansion[m_expansionPosition++];
            return true;
        }
        token = m_lexer->Read();
        if (token.Is(kTokEndOfText) || token.Is(kTokError))
            return false;
        // Counts every token cut, also those of statements, so that positions agree with the
        // ranges of the first pass. With a range from 3 to 8, tokens 3 to 7 are left out, and at 8
        // the next range is taken up.
        const std::size_t position = m_textPosition++;
        while (m_nextStatement < m_statements.size() && position >= m_statements[m_nextStatement].second)
            ++m_nextStatement;
        if (m_nextStatement < m_statements.size() && position >= m_statements[m_nextStatement].first)
            continue;
        if (!token.Is(kTokName) || m_constants->IsEmpty())
            return true;
        const int value = m_constants->Find(token.text);
        if (value < 0)
            return true;
        // The loop then hands out the expansion from its start; an empty one simply leads on to
        // the next token of the text.
        m_expansion.clear();
        m_expansionPosition = 0;
        m_constants->Expand(value, token.line, m_expansion);
    }
}

void CTokenList::ForgetPassed()
{
    if (m_cursor <= m_first)
        return;
    // The token just before the cursor stays held, hence the - 1: a cursor exactly one block past
    // m_first frees nothing yet, one token further frees that block.
    const std::size_t passed = (m_cursor - 1 - m_first) / CTokenWindow::kBlockSize;
    m_window.ForgetFront(passed);
    m_first += passed * CTokenWindow::kBlockSize;
}

bool CTokenList::Tokenize()
{
    return CEXLexer(m_log).Tokenize(m_bytes, m_size, m_tokens, m_texts);
}

bool CTokenList::ResolveIncludes(std::vector<std::string>& includes)
{
    if (m_path.empty() || m_tokens.empty())
        return true;
    // The list is shared by all nested includes and never shrinks, so a file that has tokens can
    // be included only once, even when the two includes stand side by side. It is entered before
    // the search for directives, so that files without includes count too.
    includes.push_back(m_path);
    const auto isInclude = [](const STextToken& token) {
        return token.Is(kTokDirective) && token.text == "#include";
    };
    if (std::none_of(m_tokens.begin(), m_tokens.end(), isInclude))
        return true;
    std::vector<STextToken> out;
    out.reserve(m_tokens.size());
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (!isInclude(m_tokens[i])) {
            out.push_back(m_tokens[i]);
            continue;
        }
        const STextToken* name = i + 1 < m_tokens.size() ? &m_tokens[i + 1] : nullptr;
        if (!name || !name->Is(kTokString)) {
            m_log.AddError(kMsgIncludeNeedsString, name);
            return false;
        }
        if (!Include(*name, includes, out))
            return false;
        // Skips the file name, which belongs to the directive.
        ++i;
    }
    m_tokens = std::move(out);
    return true;
}

bool CTokenList::Include(const STextToken& nameToken, std::vector<std::string>& includes,
                         std::vector<STextToken>& out)
{
    // Names are relative to the directory of the including file, so a nested include starts from
    // its own file's directory.
    const std::string path = GetDirectoryPath(m_path) + std::string(nameToken.text);
    if (filesystem::GetEntryKind(path) != filesystem::EEntryKind::File) {
        m_log.AddError(kMsgIncludeMissing, &nameToken);
        return false;
    }
    if (std::find(includes.begin(), includes.end(), path) != includes.end()) {
        m_log.AddError(kMsgIncludeRecursive, &nameToken);
        return false;
    }
    CTokenList included(m_log);
    // Only cutting and nested includes are done here; numbers and constants wait for the outer
    // list, where all texts are joined.
    if (!included.LoadFile(path) || !included.Tokenize() || !included.ResolveIncludes(includes)) {
        m_log.AddError(kMsgIncludeFailed, &nameToken);
        return false;
    }
    out.insert(out.end(), included.m_tokens.begin(), included.m_tokens.end());
    // The copied tokens still view texts of the included list, which ends with this call; adopting
    // those texts keeps the views valid.
    m_texts.Adopt(included.m_texts);
    return true;
}

bool CTokenList::CheckNumbers()
{
    // Goes on after a bad number so that one run reports them all.
    bool ok = true;
    for (const STextToken& token : m_tokens) {
        if (token.Is(kTokNumber) && !IsWellFormedNumber(token)) {
            m_log.AddError(kMsgBadNumber, &token);
            ok = false;
        }
    }
    return ok;
}

bool CTokenList::ResolveConstants()
{
    return CConstantResolver(m_log).Resolve(m_tokens);
}

bool CTokenList::ResolveToolConstants(IDebugFile* debugFile)
{
    // Without a debug file, tool constants stay in the list as tokens of their own kind.
    if (!debugFile)
        return true;
    bool ok = true;
    for (STextToken& token : m_tokens) {
        if (!token.Is(kTokToolConstant))
            continue;
        // The lookups need a null-terminated name, which a view does not promise.
        const std::string text(token.text);
        const char* name = text.c_str();
        // The kinds are tried in the order int, float, bool, string, and the first that has the
        // name wins. Only a string changes the token's kind once more.
        token.kind = kTokNumber;
        if (debugFile->HasIntConstant(name)) {
            token.Rewrite(m_texts.Keep(IntToString(debugFile->GetIntConstant(name))), m_texts);
        } else if (debugFile->HasFloatConstant(name)) {
            token.Rewrite(m_texts.Keep(FloatToString(debugFile->GetFloatConstant(name))), m_texts);
        } else if (debugFile->HasBoolConstant(name)) {
            token.Rewrite(debugFile->GetBoolConstant(name) ? "1" : "0", m_texts);
        } else if (debugFile->HasStringConstant(name)) {
            const char* value = debugFile->GetStringConstant(name);
            token.Rewrite(m_texts.Keep(value ? value : ""), m_texts);
            token.kind = kTokString;
        } else {
            m_log.AddError(kMsgMissingToolConstant, &token);
            // A zero stands in so that the loop can go on and report every missing name; Prepare
            // still fails.
            token.Rewrite("0", m_texts);
            ok = false;
        }
    }
    return ok;
}

} // namespace exfile
