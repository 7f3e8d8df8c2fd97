#pragma once

#include <string>
#include <string_view>

namespace exfile {

struct STextToken;

// The text of one analysis' messages, line by line. It is shown to the user
// only when the analysis fails, and then also goes to the developer log.
class CEXErrorLog {
public:
    // The text and a line feed.
    void AddLine(std::string_view text);
    // At a token of the text form: its line and source text before the
    // message; without a token the message alone.
    void AddError(std::string_view message, const STextToken* token);
    void AddErrorAtLine(std::string_view message, int line);
    // The lines of another log, which is empty afterwards.
    void Append(CEXErrorLog& other);
    // The whole text and one more line feed to the developer log; the text
    // stays.
    void Flush() const;
    const std::string& GetText() const { return m_text; }
    // The text; the log is empty afterwards.
    std::string TakeText();
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

} // namespace exfile
