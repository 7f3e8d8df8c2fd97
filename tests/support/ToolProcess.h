#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs the tool program bin/<name> of the build (the folder $MEREL_TOOLS
// names) with the arguments, in a child process; its exit code, or -1. Its
// standard output and error go to the host files given, or nowhere when a
// path is empty: the complaints some tests expect stay out of the test's
// own output.
int RunTool(const std::string& name, const std::vector<std::string>& arguments, const std::string& outputFile = "",
            const std::string& errorFile = "");

} // namespace testsupport
