/*
 * Installs stub programs, steers them through small files and reads their traces back. The
 * constructor saves and changes the environment, which the destructor restores. Test and stubs
 * share one folder: the test writes the answer and exit status there, and each run leaves a run
 * count and its numbered arguments.
 */
#include "tests/support/FakeFileChoosers.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace testsupport {

namespace {

// Shell built-ins only: PATH names nothing but the stubs. Each run counts
// itself, keeps every argument in a file of its own (they may hold line
// breaks) and answers from the scripted files.
constexpr const char* kChooserScript = "#!/bin/sh\n"
                                "d=\"${0%/*}\"; p=\"${0##*/}\"\n"
                                "n=0; [ -f \"$d/$p-runs\" ] && read -r n < \"$d/$p-runs\"\n"
                                "n=$((n + 1)); printf '%s\\n' \"$n\" > \"$d/$p-runs\"\n"
                                "i=0; for a in \"$@\"; do i=$((i + 1)); printf '%s' \"$a\" > \"$d/$p-$n-arg-$i\"; done\n"
                                "[ -f \"$d/answer\" ] && { IFS= read -r line < \"$d/answer\"; printf '%s\\n' \"$line\"; }\n"
                                "s=1; [ -f \"$d/status\" ] && read -r s < \"$d/status\"\n"
                                "exit \"$s\"\n";

// Every variable the constructor changes must be listed here, as only these are saved and
// restored.
const char* const kEnvironment[] = {"PATH", "DISPLAY", "SDL_VIDEODRIVER"};

} // namespace

CFakeFileChoosers::CFakeFileChoosers(std::initializer_list<const char*> programs)
{
    for (const char* program : programs) {
        m_folder.WriteHostFile(program, kChooserScript);
        ::chmod(m_folder.HostPath(program).c_str(), 0755);
    }
    // Saved before the first change; nullopt marks a variable that was unset, so that it is unset
    // again rather than left empty.
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        m_savedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("PATH", m_folder.Host().c_str(), 1);
    // Any display name will do: the stubs never open one.
    ::setenv("DISPLAY", ":merel-test", 1);
    ::unsetenv("SDL_VIDEODRIVER");
}

CFakeFileChoosers::~CFakeFileChoosers()
{
    for (const auto& [name, value] : m_savedEnvironment) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void CFakeFileChoosers::Answer(const std::string& hostPath, int status)
{
    // Both files stay in place, so the answer holds for later runs until it is replaced. The
    // script reads one line only, which cuts a path at a line break.
    m_folder.WriteHostFile("answer", hostPath + "\n");
    m_folder.WriteHostFile("status", std::to_string(status) + "\n");
}

int CFakeFileChoosers::RunCount(const std::string& program) const
{
    const std::string runs = m_folder.ReadHostFile(program + "-runs");
    // The stub writes its count file on its first run, so a missing file means 0 runs.
    return runs == "<missing>" ? 0 : std::atoi(runs.c_str());
}

std::vector<std::string> CFakeFileChoosers::LastArguments(const std::string& program) const
{
    std::vector<std::string> arguments;
    // After a second run of zenity the files are zenity-2-arg-1, zenity-2-arg-2 and so on, read up
    // to the first number that is absent. Before the first run the prefix holds 0, a number the
    // script never uses, so the list is empty.
    const std::string prefix = program + "-" + std::to_string(RunCount(program)) + "-arg-";
    for (int i = 1; std::filesystem::exists(m_folder.HostPath(prefix + std::to_string(i))); ++i)
        arguments.push_back(m_folder.ReadHostFile(prefix + std::to_string(i)));
    return arguments;
}

} // namespace testsupport
