/*
 * Compiles a script's pattern once and runs searches, whole matches and replacements with it.
 * Texts are converted from code page 932 to wide characters, so that one character is one unit for
 * the library, and results are converted back. The library work goes through Run, which picks the
 * stack, turns exceptions into user reports and tells the caller whether the work finished. A
 * pattern that failed to compile makes the later operations fail at once.
 */
#include "vm/tarnvm/ScriptRegex.h"

#include "foundation/usernotice/UserNotice.h"
#include "platform/NativeThread.h"
#include "platform/TextCodec.h"

#include <exception>

// g++ 12 warns about its own std::function copies inside the regex
// compiler at some optimisation levels; the code is not ours to change.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace tarnvm {

namespace {

// The library matches by recursion, about a kilobyte of stack per character
// of text (more in instrumented builds): short texts fit any stack, longer
// ones get a thread with room for the longest text taken.
constexpr std::size_t kInlineLength = 1024;
constexpr std::size_t kMaxLength = 128 * 1024;
// 512 MiB over 131,072 characters leaves 4 KiB of stack for each, above the kilobyte or so the
// recursion takes.
constexpr std::size_t kStackBytes = 512u << 20;

// Lives on the stack of Run and only refers to the work, so both must outlast the thread that uses
// them.
struct SJob {
    const std::function<void()>& work;
    std::string error;
};

// Exceptions are caught here because one that left a thread's entry function would end the
// process.
unsigned RunJob(void* parameter)
{
    auto* job = static_cast<SJob*>(parameter);
    try {
        job->work();
    } catch (const std::exception& error) {
        job->error = error.what();
        if (job->error.empty())
            job->error = "regular expression error";
    }
    return 0;
}

void Store(const std::wsmatch& match, std::vector<std::string>& groups)
{
    groups.clear();
    groups.reserve(match.size());
    for (const auto& group : match)
        groups.push_back(group.matched ? platform::WideToCp932(group.str()) : std::string());
}

} // namespace

// Defined here so that users of the header do not have to include <regex>.
struct CScriptRegex::SCompiled {
    std::wregex regex;
};

CScriptRegex::CScriptRegex(std::string_view pattern) : m_pattern(pattern), m_compiled(std::make_unique<SCompiled>())
{
    const std::wstring wide = platform::Cp932ToWide(pattern);
    // A pattern the grammar refuses makes assign throw; Run reports it and returns false, which
    // leaves the object invalid.
    m_valid = Run(wide.size(), [&] { m_compiled->regex.assign(wide, std::regex_constants::ECMAScript); });
}

// Must stand after SCompiled is complete, since the unique_ptr deletes it here.
CScriptRegex::~CScriptRegex() = default;

void CScriptRegex::Report(std::string_view reason) const
{
    // "不正な正規表現【 %s 】です\n%s"
    std::string text = "\x95\x73\x90\xb3\x82\xc8\x90\xb3\x8b\x4b\x95\x5c\x8c\xbb\x81\x79 ";
    text += m_pattern;
    text += " \x81\x7a\x82\xc5\x82\xb7\n";
    text += reason;
    usernotice::Error(text);
}

bool CScriptRegex::Run(std::size_t length, const std::function<void()>& work)
{
    if (length > kMaxLength) {
        Report("text too long for a regular expression");
        return false;
    }
    SJob job{work, {}};
    if (length <= kInlineLength) {
        RunJob(&job);
    } else {
        platform::CNativeThread thread;
        if (!thread.Start(RunJob, &job, kStackBytes)) {
            Report("no thread for a long regular expression search");
            return false;
        }
        // The job and everything the work captures by reference belong to this call chain, so the
        // thread has to end before the error is read or Run returns.
        thread.Join();
    }
    if (!job.error.empty()) {
        Report(job.error);
        return false;
    }
    return true;
}

CScriptRegex::EResult CScriptRegex::Search(std::string_view text, std::vector<std::string>* groups)
{
    return Find(text, groups, false);
}

CScriptRegex::EResult CScriptRegex::Match(std::string_view text, std::vector<std::string>* groups)
{
    return Find(text, groups, true);
}

CScriptRegex::EResult CScriptRegex::Find(std::string_view text, std::vector<std::string>* groups, bool whole)
{
    if (!m_valid)
        return EResult::Failed;
    const std::wstring wide = platform::Cp932ToWide(text);
    bool found = false;
    // The pattern's bytes count towards the length too: 1,000 characters with a 30-byte pattern
    // give 1,030, over the inline limit, and run on a thread.
    const bool ran = Run(wide.size() + m_pattern.size(), [&] {
        std::wsmatch match;
        found = whole ? std::regex_match(wide, match, m_compiled->regex)
                      : std::regex_search(wide, match, m_compiled->regex);
        // Without a match the caller's groups keep their old content.
        if (found && groups)
            Store(match, *groups);
    });
    return !ran ? EResult::Failed : found ? EResult::Found : EResult::NotFound;
}

CScriptRegex::EResult CScriptRegex::FindAll(std::string_view text, std::vector<std::string>& matches)
{
    if (!m_valid)
        return EResult::Failed;
    const std::wstring wide = platform::Cp932ToWide(text);
    std::vector<std::wstring> found;
    const bool ran = Run(wide.size() + m_pattern.size(), [&] {
        for (std::wsregex_iterator at(wide.begin(), wide.end(), m_compiled->regex), end; at != end; ++at)
            found.push_back(at->str());
    });
    // Matches collected before a failure are dropped and the caller's list stays as it was.
    if (!ran)
        return EResult::Failed;
    matches.clear();
    for (const auto& match : found)
        matches.push_back(platform::WideToCp932(match));
    return matches.empty() ? EResult::NotFound : EResult::Found;
}

bool CScriptRegex::Replace(std::string_view text, std::string_view format, std::string& out)
{
    if (!m_valid)
        return false;
    const std::wstring wide = platform::Cp932ToWide(text);
    const std::wstring wideFormat = platform::Cp932ToWide(format);
    std::wstring replaced;
    // The result goes to a local first, so out changes only on success; a text without matches
    // comes back with its content unreplaced.
    if (!Run(wide.size() + m_pattern.size(), [&] { replaced = std::regex_replace(wide, m_compiled->regex, wideFormat); }))
        return false;
    out = platform::WideToCp932(replaced);
    return true;
}

} // namespace tarnvm
