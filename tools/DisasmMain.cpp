// merel-disasm: compiled script file in, assembler text out.

#include "tools/ainasm/Disassembler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads a compiled script file into memory, disassembles it and prints the text to standard
// output, with errors going to standard error.
int main(int argc, char** argv)
{
    // With two arguments only --help gets in here, so the count alone tells requested help
    // (standard output, 0) from misuse (standard error, 2).
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: merel-disasm FILE.ain\n"
                   "Prints a compiled script file as text that merel-asm reads back into the same file.\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "merel-disasm: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ainasm::CDisassembler disassembler;
    std::string text;
    if (!disassembler.Disassemble(bytes.data(), bytes.size(), argv[1], text)) {
        std::fprintf(stderr, "merel-disasm: %s\n", disassembler.Error().c_str());
        return 1;
    }
    // Writing by length keeps zero bytes from cutting the text short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
