#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crayfish {

// One line of the log: code page 932 bytes without the line feed.
class CLogLine {
public:
    const std::string& GetText() const { return m_text; }
    void Append(std::string_view text) { m_text += text; }

private:
    std::string m_text;
};

// The log's text as lines. Never empty: it starts with one empty line and
// every clear leaves one. There is no limit on the lines or their length.
class CLogList {
public:
    CLogList();

    // Text without a line feed continues the last line; each line feed
    // starts a new one. A two-byte character stays whole, even where its
    // second byte is a line feed's value.
    void AddText(std::string_view text);
    void Clear();

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // Null outside the list.
    const CLogLine* GetLine(int index) const;
    // The longest line in bytes since the last clear.
    int GetLongestLength() const { return m_longest; }

private:
    void AppendToLast(std::string& pending);

    std::vector<std::unique_ptr<CLogLine>> m_lines;
    int m_longest = 0;
};

} // namespace crayfish
