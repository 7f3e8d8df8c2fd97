// merel-asm: assembler text in, compiled script file out.

#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char* const kHelp = R"(usage: merel-asm INPUT.asm OUTPUT.ain
       merel-asm --help

Writes a compiled script file from assembler text ("-" reads standard input).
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
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    std::string text;
    if (!ReadAll(argv[1], text)) {
        std::fprintf(stderr, "merel-asm: cannot read %s\n", argv[1]);
        return 1;
    }
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    if (!assembler.Assemble(text, image)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], assembler.Error().c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = ainasm::CAinWriter::WriteFile(image);
    std::ofstream out(argv[2], std::ios::binary);
    if (bytes.empty() || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "merel-asm: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
