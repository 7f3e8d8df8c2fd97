#pragma once

#include "tests/support/TempFolder.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Stub "zenity" and "kdialog" programs, the only programs on PATH while this
// object lives; the process counts as having a screen meanwhile, so that
// file dialogs go to them rather than to the headless stand-in. Each run
// records its arguments and answers what the test scripted.
class CFakeFileChoosers {
public:
    // The stubs to install, out of "zenity" and "kdialog".
    explicit CFakeFileChoosers(std::initializer_list<const char*> programs);
    ~CFakeFileChoosers();
    CFakeFileChoosers(const CFakeFileChoosers&) = delete;
    CFakeFileChoosers& operator=(const CFakeFileChoosers&) = delete;

    // What the next runs print (host text) and their exit status; by
    // default they print nothing and exit 1, as a cancel does.
    void Answer(const std::string& hostPath, int status = 0);
    // The arguments of the last run of the program, argv[0] left out; empty
    // when it has not run.
    std::vector<std::string> LastArguments(const std::string& program) const;
    int RunCount(const std::string& program) const;

private:
    CTempFolder m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnvironment;
};

} // namespace testsupport
