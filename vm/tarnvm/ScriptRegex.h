#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvm {

// A script's regular expression: the standard library's ECMAScript grammar
// with its default options, on the wide form of code page 932 texts. A
// pattern the grammar refuses, and a match the library gives up on, are
// reported to the user with the pattern and the library's reason.
class CScriptRegex {
public:
    enum class EResult { Found, NotFound, Failed };

    explicit CScriptRegex(std::string_view pattern);
    ~CScriptRegex();
    CScriptRegex(const CScriptRegex&) = delete;
    CScriptRegex& operator=(const CScriptRegex&) = delete;
    bool IsValid() const { return m_valid; }

    // A match anywhere in the text, or of the whole text. The groups, the
    // whole match first, go to groups when it is given; a group that took
    // no part is empty.
    EResult Search(std::string_view text, std::vector<std::string>* groups);
    EResult Match(std::string_view text, std::vector<std::string>* groups);
    // Every match, one after another without overlapping.
    EResult FindAll(std::string_view text, std::vector<std::string>& matches);
    // Every match replaced by the format ($&, $1, ...); false on failure.
    bool Replace(std::string_view text, std::string_view format, std::string& out);

private:
    EResult Find(std::string_view text, std::vector<std::string>* groups, bool whole);
    // Runs the library's work, which may throw its own error; long texts get
    // a thread of their own whose stack fits the library's recursion.
    bool Run(std::size_t length, const std::function<void()>& work);
    void Report(std::string_view reason) const;

    struct SCompiled;

    std::string m_pattern;
    std::unique_ptr<SCompiled> m_compiled;
    bool m_valid = false;
};

} // namespace tarnvm
