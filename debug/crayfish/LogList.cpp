/*
 * Splits incoming text into lines and tracks the longest one. AddText gathers bytes in a pending
 * string, and AppendToLast moves them to the last line at each line feed and at the end of the
 * text, so one line can grow over several calls.
 */
#include "debug/crayfish/LogList.h"

#include "platform/ShiftJIS.h"

#include <algorithm>
#include <climits>

namespace crayfish {

CLogList::CLogList()
{
    Clear();
}

void CLogList::Clear()
{
    m_lines.clear();
    m_longest = 0;
    // AppendToLast uses m_lines.back() without a test, so the list must not be left empty.
    m_lines.push_back(std::make_unique<CLogLine>());
}

const CLogLine* CLogList::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[static_cast<std::size_t>(index)].get() : nullptr;
}

void CLogList::AppendToLast(std::string& pending)
{
    if (pending.empty())
        return;
    CLogLine& last = *m_lines.back();
    last.Append(pending);
    pending.clear();
    // The whole line is measured, not the added piece: "ab" and then "cde" give 5.
    const std::size_t length = last.GetText().size();
    m_longest = std::max(m_longest, static_cast<int>(std::min<std::size_t>(length, INT_MAX)));
}

void CLogList::AddText(std::string_view text)
{
    std::string pending;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (IsShiftJISLeadByte(static_cast<unsigned char>(byte))) {
            pending += byte;
            if (i + 1 < text.size())
                pending += text[++i];
        } else if (byte == '\n') {
            AppendToLast(pending);
            m_lines.push_back(std::make_unique<CLogLine>());
        } else {
            pending += byte;
        }
    }
    AppendToLast(pending);
}

} // namespace crayfish
