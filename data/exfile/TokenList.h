#pragma once

#include "data/exfile/TextToken.h"
#include "data/exfile/TokenTexts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IDebugFile;

namespace exfile {

class CEXErrorLog;

// The tokens of one EX text, rewritten in place by the preprocessing stages
// (included files, number check, constants, the authoring tool's
// constants) and then read through a cursor by the definition parser.
class CTokenList {
public:
    explicit CTokenList(CEXErrorLog& log) : m_log(log) {}

    // Reads and tokenizes the file; the list then has its path. A file that
    // cannot be read fails without a message.
    bool LoadFile(std::string_view path);
    // Text from memory: no path, so no includes. The tokens view the bytes,
    // which must outlive the list.
    bool LoadText(const std::uint8_t* bytes, std::size_t size);

    // Splices every "#include"d file in place of its statement. Each path is
    // read once per analysis: includes holds every path read so far.
    bool ResolveIncludes(std::vector<std::string>& includes);
    bool CheckNumbers();
    bool ResolveConstants();
    // Without debug information the tool's constants stay as they are.
    bool ResolveToolConstants(IDebugFile* debugFile);

    // The token under the cursor; null at the end. Inline, as the next
    // two: the parser asks for every token several times.
    const STextToken* Current() const { return m_cursor < m_tokens.size() ? &m_tokens[m_cursor] : nullptr; }
    // Moves on one token and gives it; null at the end.
    const STextToken* Next()
    {
        if (m_cursor < m_tokens.size())
            ++m_cursor;
        return Current();
    }
    // Moves back one token.
    void Back()
    {
        if (m_cursor > 0)
            --m_cursor;
    }

    const std::vector<STextToken>& GetTokens() const { return m_tokens; }
    const std::string& GetPath() const { return m_path; }

private:
    bool Include(const STextToken& nameToken, std::vector<std::string>& includes, std::vector<STextToken>& out);

    CEXErrorLog& m_log;
    std::string m_path;
    std::vector<STextToken> m_tokens;
    // What the tokens view besides the caller's text.
    CTokenTexts m_texts;
    std::size_t m_cursor = 0;
};

} // namespace exfile
