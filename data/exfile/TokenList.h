#pragma once

#include "data/exfile/TextToken.h"
#include "data/exfile/TokenTexts.h"
#include "data/exfile/TokenWindow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IDebugFile;

namespace exfile {

class CConstantTable;
class CEXErrorLog;
class CEXLexer;

// The tokens of one EX text, rewritten by the preprocessing stages
// (included files, number check, constants, the authoring tool's
// constants) and then read through a cursor by the definition parser.
//
// A whole text's tokens take about sixteen times its size, so a text that
// needs no more than its own constants is read twice instead: once to check
// it and to collect the constants, and then again while the parser moves
// on, with the statements left out and the constants' names replaced. Only
// the tokens of the definition being read are held. A text that includes
// files or names the tool's constants (with debug information) is made into
// a whole list first, and read from that.
class CTokenList {
public:
    explicit CTokenList(CEXErrorLog& log);
    ~CTokenList();

    // Reads the file; the list then has its path. A file that cannot be read
    // fails without a message.
    bool LoadFile(std::string_view path);
    // Text from memory: no path, so no includes. The tokens view the bytes,
    // which must outlive the list.
    void LoadText(const std::uint8_t* bytes, std::size_t size);

    // Every stage before the definitions, in order, each stopping the
    // analysis when it fails; then the cursor is on the first token.
    bool Prepare(IDebugFile* debugFile);
    // The same stages on the whole list, each over every token: what Prepare
    // does for a text it cannot read twice.
    bool PrepareWholeList(IDebugFile* debugFile);

    // The stages on a whole list.
    bool Tokenize();
    // Splices every "#include"d file in place of its statement. Each path is
    // read once per analysis: includes holds every path read so far.
    bool ResolveIncludes(std::vector<std::string>& includes);
    bool CheckNumbers();
    bool ResolveConstants();
    // Without debug information the tool's constants stay as they are.
    bool ResolveToolConstants(IDebugFile* debugFile);

    // The token under the cursor; null at the end. Inline, as the next
    // two: the parser asks for every token several times.
    const STextToken* Current() const { return m_current; }
    // Moves on one token and gives it; null at the end.
    const STextToken* Next()
    {
        if (m_cursor < m_end)
            ++m_cursor;
        if (m_cursor == m_end && !Pull())
            return m_current = nullptr;
        return m_current = &m_window.At(m_cursor - m_first);
    }
    // Moves back one token.
    void Back()
    {
        if (m_cursor > m_first) {
            --m_cursor;
            m_current = &m_window.At(m_cursor - m_first);
        }
    }
    // The parser goes back no further than one token before the cursor:
    // the tokens before that are forgotten.
    void ForgetPassed();

    const std::string& GetPath() const { return m_path; }

private:
    class CStatementSource;

    bool Include(const STextToken& nameToken, std::vector<std::string>& includes, std::vector<STextToken>& out);
    // The first reading; false when the text must be made into a whole list.
    bool CanStream(IDebugFile* debugFile, bool& ok);
    // The cursor on the first token, read from the whole list or the text.
    void StartReading(bool fromText);
    // Appends the next token to the window; false at the end.
    bool Pull();
    bool NextFromText(STextToken& token);

    CEXErrorLog& m_log;
    std::string m_path;
    // The text, the caller's or a file kept in m_texts.
    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
    // The whole list, when one is made.
    std::vector<STextToken> m_tokens;
    // What the tokens view besides the caller's text.
    CTokenTexts m_texts;

    // Reading: tokens [m_first, m_end) are in the window; m_cursor is at
    // most m_end, which is the end of the list once nothing is left.
    CTokenWindow m_window;
    std::size_t m_first = 0;
    std::size_t m_end = 0;
    std::size_t m_cursor = 0;
    const STextToken* m_current = nullptr;
    bool m_fromText = false;
    std::size_t m_listPosition = 0;
    // Reading the text: the statements' tokens, by their position among
    // the text's tokens, are left out; the names of constants are replaced
    // by their values, which wait in m_expansion.
    std::unique_ptr<CEXLexer> m_lexer;
    std::size_t m_textPosition = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_statements;
    std::size_t m_nextStatement = 0;
    std::unique_ptr<CConstantTable> m_constants;
    std::vector<STextToken> m_expansion;
    std::size_t m_expansionPosition = 0;
};

} // namespace exfile
