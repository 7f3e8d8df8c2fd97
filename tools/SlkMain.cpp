// merel-slk: writes a shader archive of GLSL variants.
//
//   merel-slk -o ARCHIVE (--variants FIRST LAST TEMPLATE | --entry ID TEMPLATE)...
//   merel-slk -o FILE --source ID TEMPLATE
//
// --variants makes entries FIRST to LAST from one template, --entry one
// entry; each entry's source is the template with its id defined as KEY,
// so the template selects its features with one #if per key bit. --source
// writes that source alone, for a shader kept as a resource of its own.

#include "tools/slk/SlkWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: merel-slk -o ARCHIVE (--variants FIRST LAST TEMPLATE | --entry ID TEMPLATE)...\n"
               "       merel-slk -o FILE --source ID TEMPLATE\n",
               stderr);
    return 2;
}

bool ReadText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool AddVariants(std::vector<slkpack::SSlkEntry>& entries, unsigned long first, unsigned long last,
                 const std::string& path)
{
    std::string text;
    if (!ReadText(path, text)) {
        std::fprintf(stderr, "merel-slk: cannot read %s\n", path.c_str());
        return false;
    }
    for (unsigned long id = first; id <= last; ++id) {
        const std::string source = slkpack::MakeVariantSource(text, static_cast<std::uint32_t>(id));
        entries.push_back({static_cast<std::uint32_t>(id), {source.begin(), source.end()}, true});
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::vector<slkpack::SSlkEntry> entries;
    bool sourceOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--variants" && i + 3 < argc && !sourceOnly) {
            const unsigned long first = std::strtoul(argv[i + 1], nullptr, 10);
            const unsigned long last = std::strtoul(argv[i + 2], nullptr, 10);
            if (last < first || !AddVariants(entries, first, last, argv[i + 3]))
                return 1;
            i += 3;
        } else if (arg == "--source" && i + 2 < argc && entries.empty()) {
            const unsigned long id = std::strtoul(argv[i + 1], nullptr, 10);
            if (!AddVariants(entries, id, id, argv[i + 2]))
                return 1;
            sourceOnly = true;
            i += 2;
        } else if (arg == "--entry" && i + 2 < argc && !sourceOnly) {
            const unsigned long id = std::strtoul(argv[i + 1], nullptr, 10);
            if (!AddVariants(entries, id, id, argv[i + 2]))
                return 1;
            i += 2;
        } else {
            return Usage();
        }
    }
    if (output.empty() || entries.empty())
        return Usage();
    const std::vector<std::uint8_t> image = sourceOnly ? entries[0].data : slkpack::BuildSlkImage(entries);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "merel-slk: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
