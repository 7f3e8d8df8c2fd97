#include "data/exfile/TokenList.h"

#include "data/exfile/ConstantResolver.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXLexer.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/Numeral.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/DebugServices.h"

#include <algorithm>

namespace exfile {

bool CTokenList::LoadFile(std::string_view path)
{
    m_path = std::string(path);
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    const std::string_view text = m_texts.Keep(std::string(bytes.begin(), bytes.end()));
    return LoadText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool CTokenList::LoadText(const std::uint8_t* bytes, std::size_t size)
{
    m_cursor = 0;
    return CEXLexer(m_log).Tokenize(bytes, size, m_tokens, m_texts);
}

bool CTokenList::ResolveIncludes(std::vector<std::string>& includes)
{
    if (m_path.empty() || m_tokens.empty())
        return true;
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
        ++i;
    }
    m_tokens = std::move(out);
    m_cursor = 0;
    return true;
}

bool CTokenList::Include(const STextToken& nameToken, std::vector<std::string>& includes,
                         std::vector<STextToken>& out)
{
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
    if (!included.LoadFile(path) || !included.ResolveIncludes(includes)) {
        m_log.AddError(kMsgIncludeFailed, &nameToken);
        return false;
    }
    out.insert(out.end(), included.m_tokens.begin(), included.m_tokens.end());
    m_texts.Adopt(included.m_texts);
    return true;
}

bool CTokenList::CheckNumbers()
{
    bool ok = true;
    for (const STextToken& token : m_tokens) {
        if (token.Is(kTokNumber) && !IsEXIntegerText(token.text) && !IsEXDecimalText(token.text) &&
            token.text != "true" && token.text != "false") {
            m_log.AddError(kMsgBadNumber, &token);
            ok = false;
        }
    }
    return ok;
}

bool CTokenList::ResolveConstants()
{
    m_cursor = 0;
    return CConstantResolver(m_tokens, m_log).Resolve();
}

bool CTokenList::ResolveToolConstants(IDebugFile* debugFile)
{
    if (!debugFile)
        return true;
    bool ok = true;
    for (STextToken& token : m_tokens) {
        if (!token.Is(kTokToolConstant))
            continue;
        const std::string text(token.text);
        const char* name = text.c_str();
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
            token.Rewrite("0", m_texts);
            ok = false;
        }
    }
    return ok;
}

} // namespace exfile
