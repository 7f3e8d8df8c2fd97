// merel-asm: assembler text in, compiled script file out.

#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns assembler text into a compiled script file and, when asked, a debug information file
// beside it. The main function parses an optional leading --debug switch, reads the whole input
// into one string, has the assembler fill an image from it, and writes that image out. The same
// text and image then feed the debug image, so the input is read once even when it comes from
// standard input. Exit codes are 0 for success, 1 for a failed read, assembly or write, and 2 for
// a wrong command line.
const char* const kHelp = R"(usage: merel-asm [--debug[=VERSION]] INPUT.asm OUTPUT.ain
       merel-asm --help

Writes a compiled script file from assembler text ("-" reads standard input).
With --debug it also writes the script's debug information beside it
(OUTPUT with ".DebugA" in place of its extension; version 3 to 7, default 7):
the assembler text as the source file, its lines' first instructions, the
functions, structs, declared names and constants.
Text is code page 932; ';' starts a comment. Statements, one chunk each, in
the order the file is written:

  version 12                      format version      (VERS)
  gameversion 100                 game version        (GVER)
  main FUNCTION                   main function       (MAIN)
  code { LABEL: | MNEMONIC OPERANDS | bytes "..." }   (CODE)
  strings { "text", ... }         string table        (STR0)
  messages [reserved N] { "text", ... }               (MSG1)
  enums { "name", ... }           enum names          (ENUM)
  objgroups { "name", ... }       object groups       (OBJG)
  functions { NAME TYPE ( VARIABLES ) [at LABEL] [crc N] [parentpage]
              [argcount N] [{ LOCALS }], ... }        (FUNC)
  delegates [word N] { NAME TYPE ( VARIABLES ) [argcount N] [{ LOCALS }], ... }
  structs { NAME [ctor F] [dtor F] [pairs (A B, ...)] [{ MEMBERS }], ... }
  globals { TYPE NAME [second "name"] [group N], ... }
  libraries { NAME [{ TYPE NAME ( TYPE [NAME], ... ), ... }], ... }
              a built-in library's name alone ("system", "Int", "Float",
              "String", "Array", "Delegate", "Math", "TarnVM") brings its
              declarations
  switches { int|string|N [default LABEL|none] { VALUE: LABEL, ... }, ... }
  raw { N | 1.5 | "text" (with NUL) | bytes "..." (without), ... }
              bytes written into the chunk stream as they are
  container { magic "AI2" terminator N reserved N expanded N compressed N
              streamcut N filecut N trailing "..." }
  constants { int|float|string|bool NAME = VALUE, ... }
              the authoring tool's constants, in the debug information only
  debug { version N  lines { OFFSET, ... }  linecount N  notext
          file "NAME" [text "..."] [lines { ... }]
          magic "..." keytag "..." secondtag "..." filecount N compressed N
          expanded N bodycut N filecut N bodytrailing "..." trailing "..." }
              replaces parts of the debug information or damages it

Variables: TYPE [NAME] [second "name"] [= VALUE | = none]
Types: void int float string bool, ref int|float|string|bool,
  struct S, delegate D, enum E (S, D, E by number or name), ref forms of
  these, array<T>, ref array<T>, and type(CODE, INDEX, SUBTYPE...) for any.
Library types are codes only: the words above without names, plus param,
  ref param (the call's type parameter) and method; type(CODE) for others.
Operands: integers; floats (a hex word is a float's bits); "text" for
  strings and messages (added to the table when absent); functions,
  structs, delegates and libraries by number or by unique name; labels for
  code addresses. CALLHLL takes LIBRARY FUNCTION TYPE, e.g.
  CALLHLL "Math" "Sin" void.
Functions without crc get a check value computed from their name and code.
See tools/ASM.md.
)";

// An empty vector counts as failure, so a writer that yields no bytes ends in the caller's "cannot
// write" message. The stream is opened before that test, which means the output file is created or
// truncated even then.
bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    return !bytes.empty() && out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The output's path with ".DebugA" in place of its extension.
std::string DebugPath(const std::string& output)
{
    const std::size_t slash = output.find_last_of('/');
    const std::size_t dot = output.find_last_of('.');
    // A dot counts as an extension only when it comes after the last slash. "a/b.ain" becomes
    // "a/b.DebugA", while "out.d/script" has its dot in the folder name and becomes
    // "out.d/script.DebugA".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? output.substr(0, dot) : output) + ".DebugA";
}

// Without a slash the path comes back whole, so "-" for standard input is also the source name
// passed on to the debug image.
std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fills text with the entire input, and returns false only when a named file cannot be opened.
// Files are read in binary mode so that code page 932 bytes and line ends reach the assembler
// unchanged.
bool ReadAll(const char* path, std::string& text)
{
    if (std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    int first = 1;
    int debugVersion = 0; // 0: no debug information
    // The switch is recognised only as the first argument. Comparing seven characters lets both
    // "--debug" and "--debug=5" through, and what follows them is judged below.
    if (argc > 1 && std::strncmp(argv[1], "--debug", 7) == 0) {
        const char* rest = argv[1] + 7;
        debugVersion = 7;
        char* end = nullptr;
        if (*rest == '=')
            debugVersion = static_cast<int>(std::strtol(rest + 1, &end, 10));
        // end stays null unless a version was given. "--debugx" fails on the character after the
        // switch, "--debug=5x" because strtol stops at the x, and "--debug=" because an empty
        // number parses as 0, which is below 3.
        if ((*rest != '\0' && *rest != '=') || (end && *end != '\0') || debugVersion < 3) {
            std::fputs(kHelp, stderr);
            return 2;
        }
        ++first;
    }
    // Exactly two paths must remain after the switch. With "--debug a.asm a.ain" argc is 4 and
    // first is 2, which passes; with the switch placed last, first stays 1 and three arguments
    // remain, so usage is printed.
    if (argc - first != 2) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    const char* input = argv[first];
    const std::string output = argv[first + 1];
    std::string text;
    if (!ReadAll(input, text)) {
        std::fprintf(stderr, "merel-asm: cannot read %s\n", input);
        return 1;
    }
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    if (!assembler.Assemble(text, image)) {
        std::fprintf(stderr, "%s: %s\n", input, assembler.Error().c_str());
        return 1;
    }
    // The script file is written before the debug information is built, so a failure further down
    // returns 1 with the script file already in place.
    if (!WriteAll(output, ainasm::CAinWriter::WriteFile(image))) {
        std::fprintf(stderr, "merel-asm: cannot write %s\n", output.c_str());
        return 1;
    }
    // Zero can stand for "no switch" because every accepted version is at least 3.
    if (debugVersion == 0)
        return 0;
    const std::string debugPath = DebugPath(output);
    const ainasm::SDebugImage debug = ainasm::MakeDebugImage(image, FileName(input), text, debugVersion);
    if (!WriteAll(debugPath, ainasm::CDebugWriter::WriteFile(debug))) {
        std::fprintf(stderr, "merel-asm: cannot write %s\n", debugPath.c_str());
        return 1;
    }
    return 0;
}
