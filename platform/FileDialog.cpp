#include "platform/FileDialog.h"

#include "platform/Headless.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The answer buffers the engine's dialogs were made with: a file name of up
// to 511 characters, a folder of up to 259. A longer answer could not have
// been given back, so it counts as no answer.
constexpr std::size_t kMaxFilePath = 511;
constexpr std::size_t kMaxFolderPath = 259;
// More than any answer that fits the buffers above, in any encoding.
constexpr std::size_t kMaxOutput = 4096;

enum class ERun { NotStarted, Answered, Cancelled };

// Runs the program with the arguments (argv[0] included) and takes what it
// prints: its answer, when it ends with status 0. Its own messages go
// nowhere.
ERun RunChooser(std::vector<std::string> arguments, std::string& output)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return ERun::NotStarted;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return ERun::NotStarted;
    }
    output.clear();
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Read to the end all the same, so that the chooser never blocks on
        // a full pipe.
        if (output.size() <= kMaxOutput)
            output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return ERun::Cancelled;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ERun::Answered : ERun::Cancelled;
}

// An absolute host path, so that no argument can begin with '-'.
std::string Absolute(std::string host)
{
    if (!host.empty() && host.front() == '/')
        return host;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return host;
    return std::string(cwd) + "/" + host;
}

// Where the chooser starts: the folder with the name in it, the folder, or
// the name alone against the current folder.
std::string StartPath(const SFileDialog& dialog)
{
    if (dialog.kind == EFileDialogKind::Folder || dialog.fileName.empty())
        return dialog.folder.empty() ? Absolute("") : Absolute(ToHostPath(dialog.folder)) + "/";
    if (dialog.folder.empty())
        return Absolute(ToHostPath(dialog.fileName));
    return Absolute(ToHostPath(dialog.folder + "\\" + dialog.fileName));
}

// "*.bmp;*.jpg" as the choosers write it, "*.bmp *.jpg".
std::string HostPatterns(const std::string& pattern)
{
    std::string host = Cp932ToUtf8(pattern);
    std::replace(host.begin(), host.end(), ';', ' ');
    return host;
}

// The choosers select their first filter: the one asked for goes first.
std::vector<SFileFilter> FiltersInitialFirst(const SFileDialog& dialog)
{
    std::vector<SFileFilter> filters = dialog.filters;
    const int initial = dialog.initialFilter;
    if (initial > 1 && initial <= static_cast<int>(filters.size()))
        std::rotate(filters.begin(), filters.begin() + (initial - 1), filters.begin() + initial);
    return filters;
}

std::vector<std::string> ZenityArguments(const SFileDialog& dialog)
{
    std::vector<std::string> arguments{"zenity", "--file-selection"};
    if (dialog.kind == EFileDialogKind::Save) {
        arguments.emplace_back("--save");
        if (dialog.confirmOverwrite)
            arguments.emplace_back("--confirm-overwrite");
    } else if (dialog.kind == EFileDialogKind::Folder) {
        arguments.emplace_back("--directory");
    }
    if (!dialog.title.empty())
        arguments.push_back("--title=" + Cp932ToUtf8(dialog.title));
    arguments.push_back("--filename=" + StartPath(dialog));
    if (dialog.kind != EFileDialogKind::Folder) {
        for (const SFileFilter& filter : FiltersInitialFirst(dialog)) {
            // zenity splits the name from the patterns at the first '|'.
            std::string name = Cp932ToUtf8(filter.description);
            std::replace(name.begin(), name.end(), '|', '/');
            arguments.push_back("--file-filter=" + name + " | " + HostPatterns(filter.pattern));
        }
    }
    return arguments;
}

std::vector<std::string> KdialogArguments(const SFileDialog& dialog)
{
    std::vector<std::string> arguments{"kdialog"};
    if (!dialog.title.empty()) {
        arguments.emplace_back("--title");
        arguments.push_back(Cp932ToUtf8(dialog.title));
    }
    switch (dialog.kind) {
    case EFileDialogKind::Open: arguments.emplace_back("--getopenfilename"); break;
    case EFileDialogKind::Save: arguments.emplace_back("--getsavefilename"); break;
    case EFileDialogKind::Folder: arguments.emplace_back("--getexistingdirectory"); break;
    }
    arguments.push_back(StartPath(dialog));
    if (dialog.kind != EFileDialogKind::Folder && !dialog.filters.empty()) {
        // One filter a line, patterns first: "*.bmp *.jpg|Pictures".
        std::string filters;
        for (const SFileFilter& filter : FiltersInitialFirst(dialog)) {
            if (!filters.empty())
                filters += '\n';
            std::string name = Cp932ToUtf8(filter.description);
            std::replace(name.begin(), name.end(), '\n', ' ');
            filters += HostPatterns(filter.pattern) + "|" + name;
        }
        arguments.push_back(std::move(filters));
    }
    return arguments;
}

// The chooser's answer as an engine path; false for an answer that is empty,
// longer than the dialog's buffer, or not expressible in code page 932.
bool ToEngineAnswer(std::string output, EFileDialogKind kind, std::string& path)
{
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    std::string engine;
    if (output.empty() || !Utf8ToCp932Exact(output, engine))
        return false;
    // '/' is never a trail byte of code page 932.
    std::replace(engine.begin(), engine.end(), '/', '\\');
    if (engine.size() > (kind == EFileDialogKind::Folder ? kMaxFolderPath : kMaxFilePath))
        return false;
    path = std::move(engine);
    return true;
}

EFileDialogResult RunDesktopChooser(const SFileDialog& dialog, std::string& path)
{
    std::string output;
    ERun run = RunChooser(ZenityArguments(dialog), output);
    if (run == ERun::NotStarted)
        run = RunChooser(KdialogArguments(dialog), output);
    switch (run) {
    case ERun::NotStarted: return EFileDialogResult::NoProgram;
    case ERun::Cancelled: return EFileDialogResult::Cancelled;
    case ERun::Answered: break;
    }
    return ToEngineAnswer(std::move(output), dialog.kind, path) ? EFileDialogResult::Chosen
                                                                : EFileDialogResult::Cancelled;
}

} // namespace

int FindMatchingFilter(const std::vector<SFileFilter>& filters, const std::string& path)
{
    // Matched in UTF-8, where no byte of a wide character looks like ASCII.
    std::string name = Cp932ToUtf8(path);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const std::string patterns = Cp932ToUtf8(filters[i].pattern);
        for (std::size_t begin = 0, end = 0; begin <= patterns.size(); begin = end + 1) {
            end = std::min(patterns.find(';', begin), patterns.size());
            const std::string pattern = patterns.substr(begin, end - begin);
            if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE | FNM_CASEFOLD) == 0)
                return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

EFileDialogResult ShowFileDialog(const SFileDialog& dialog, std::string& path, int& filterIndex)
{
    const EFileDialogResult result =
        IsHeadless() ? CHeadlessUi::Instance().ShowFileDialog(dialog, path) : RunDesktopChooser(dialog, path);
    filterIndex = result == EFileDialogResult::Chosen ? FindMatchingFilter(dialog.filters, path) : 0;
    return result;
}

} // namespace platform
