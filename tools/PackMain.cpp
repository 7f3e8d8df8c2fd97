// merel-pack: writes an archive file from a folder or a list of files.
//
//   merel-pack [-2 | -3] [--not-rebuilt] -o ARCHIVE (FOLDER | --list LISTFILE)
//
// -3 (the default) writes the bit-packed form, -2 the plain one. A folder
// gives one entry per file below it, named by its relative path. A list
// file names one file per line, optionally as "entry name<TAB>path".

#include "tools/pack/OBKWriter.h"
#include "tools/pack/PackSources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: merel-pack [-2 | -3] [--not-rebuilt] -o ARCHIVE (FOLDER | --list LISTFILE)\n", stderr);
    return 2;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-pack: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    obkpack::SPackOptions options;
    std::string output;
    std::string folder;
    std::string list;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-2" || arg == "-3") {
            options.version = arg[1] - '0';
        } else if (arg == "--not-rebuilt") {
            options.rebuilt = false;
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--list" && i + 1 < argc) {
            list = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || folder.empty() == list.empty())
        return Usage();

    std::vector<obkpack::SPackEntry> entries;
    std::string error;
    std::vector<std::uint8_t> image;
    if (!(list.empty() ? obkpack::CollectFolder(folder, entries, error) : obkpack::CollectList(list, entries, error)) ||
        !obkpack::BuildOBKImage(entries, options, image, error) || !obkpack::WriteHostFile(output, image, error))
        return Fail(error);
    return 0;
}
