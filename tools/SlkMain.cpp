// merel-slk: writes a shader archive of GLSL variants.
//
//   merel-slk -o ARCHIVE (--variants FIRST LAST TEMPLATE | --entry ID TEMPLATE |
//                         --model-family VERTEX PIXEL)...
//   merel-slk -o FILE --source ID TEMPLATE
//
// --variants makes entries FIRST to LAST from one template, --entry one
// entry; each entry's source is the template with its id defined as KEY,
// so the template selects its features with one #if per key bit. --source
// writes that source alone, for a shader kept as a resource of its own.
// --model-family makes an entry for every model key the 3-D engine's
// switches can produce, vertex keys from the first template and pixel keys
// from the second.

#include "tools/slk/ModelShaderKeys.h"
#include "tools/slk/SlkWriter.h"
#include "tools/slk/VariantReducer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: merel-slk -o ARCHIVE (--variants FIRST LAST TEMPLATE | --entry ID TEMPLATE |\n"
               "                            --model-family VERTEX PIXEL)...\n"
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

// Model variants are stored reduced to what their key keeps: the family
// has thousands of them.
bool AddKeys(std::vector<slkpack::SSlkEntry>& entries, const std::set<std::uint32_t>& keys, const std::string& path)
{
    std::string text;
    if (!ReadText(path, text)) {
        std::fprintf(stderr, "merel-slk: cannot read %s\n", path.c_str());
        return false;
    }
    for (const std::uint32_t key : keys) {
        std::string source;
        std::string error;
        if (!slkpack::ReduceVariantSource(text, key, source, error)) {
            std::fprintf(stderr, "merel-slk: %s, key %u: %s\n", path.c_str(), key, error.c_str());
            return false;
        }
        entries.push_back({key, {source.begin(), source.end()}, true});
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
        } else if (arg == "--model-family" && i + 2 < argc && !sourceOnly) {
            const slkpack::SModelShaderKeys keys = slkpack::EnumerateModelShaderKeys();
            if (!AddKeys(entries, keys.vertex, argv[i + 1]) || !AddKeys(entries, keys.pixel, argv[i + 2]))
                return 1;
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
