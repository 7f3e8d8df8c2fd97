/*
 * Runs a tool in a child process with its output sent to files, so a test can judge it by exit
 * code. The parent works out the program's path; the child builds the argument array, redirects
 * both streams and then replaces itself with the tool.
 */
#include "tests/support/ToolProcess.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// An existing file is emptied first, so nothing from an earlier run remains.
void Redirect(const std::string& path, int stream)
{
    const int file = path.empty() ? ::open("/dev/null", O_WRONLY)
                                  : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, stream);
}

} // namespace

int RunTool(const std::string& name, const std::vector<std::string>& arguments, const std::string& outputFile,
            const std::string& errorFile)
{
    const char* tools = std::getenv("MEREL_TOOLS");
    const std::string program = std::string(tools ? tools : "bin") + "/" + name;
    return RunInChildProcess([&] {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        Redirect(outputFile, STDOUT_FILENO);
        Redirect(errorFile, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails; 127 is what shells give for a command not found.
        return 127;
    });
}

} // namespace testsupport
