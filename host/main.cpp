#include "foundation/common/AddressSanitizer.h"
#include "host/ProgramEntry.h"
#include "platform/TextCodec.h"

#include <string>

namespace {

// The engine reads one command line, as its switches were made for: the
// arguments in engine text, joined by spaces, and a value holding spaces
// put back in quotes ("-D=a b" becomes -D="a b").
std::string JoinCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string argument = platform::Utf8ToCp932(argv[i]);
        if (argument.find(' ') != std::string::npos) {
            const bool isSwitch = argument.size() >= 3 && (argument[0] == '-' || argument[0] == '/') && argument[2] == '=';
            argument = isSwitch ? argument.substr(0, 3) + '"' + argument.substr(3) + '"' : '"' + argument + '"';
        }
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    return line;
}

} // namespace

#if defined(MEREL_ASAN)
// On a desktop SDL talks to the session's message bus, whose library keeps
// one buffer for the life of the process; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The runtime guesses the bounds of dynamic TLS blocks (the software GL
// driver's LLVM has some) from a header the C library no longer writes; a
// block 16 bytes into a page is taken for one, and the leak check at exit
// dies scanning the range made of the allocator's header (see the tests'
// TestMain). The blocks are reached from the thread's TLS vector anyway.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    return host::RunProgram(JoinCommandLine(argc, argv));
}
