#include "data/exfile/EXErrorLog.h"

#include "data/exfile/EXMessages.h"
#include "data/exfile/TextToken.h"
#include "foundation/common/StringConversion.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"

#include <utility>

namespace exfile {

void CEXErrorLog::AddLine(std::string_view text)
{
    m_text += text;
    m_text += '\n';
}

void CEXErrorLog::AddError(std::string_view message, const STextToken* token)
{
    if (!token) {
        AddLine(message);
        return;
    }
    const std::string text(message);
    // A token the text ends in may end on a lone lead byte, which would eat
    // the closing bracket after it.
    const std::string source(WithoutLoneLeadByte(token->Source()));
    AddLine(FormatString(kMsgErrorAtToken, token->line, source.c_str(), text.c_str()));
}

void CEXErrorLog::AddErrorAtLine(std::string_view message, int line)
{
    const std::string text(message);
    AddLine(FormatString(kMsgErrorAtLine, line, text.c_str()));
}

void CEXErrorLog::Append(CEXErrorLog& other)
{
    m_text += other.m_text;
    other.m_text.clear();
}

void CEXErrorLog::Flush() const
{
    WriteDebugLog(m_text + '\n');
}

std::string CEXErrorLog::TakeText()
{
    return std::exchange(m_text, std::string());
}

} // namespace exfile
