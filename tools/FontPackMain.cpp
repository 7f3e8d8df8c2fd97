// merel-fontpack: writes a font pack of one font from a font file.
//
//   merel-fontpack -o PACK [--text UTF8TEXT | --text-file FILE] FONTFILE SIZE...
//
// Every size is a glyph height in pack pixels (four times the character
// size the pack serves). The pack holds the characters of one byte and the
// characters of the text.

#include "tools/fontpack/FontPackWriter.h"
#include "tools/fontpack/GlyphRasterizer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: merel-fontpack -o PACK [--text UTF8TEXT | --text-file FILE] FONTFILE SIZE...\n", stderr);
    return 2;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-fontpack: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string text;
    std::string fontFile;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--text" && i + 1 < argc) {
            text += argv[++i];
        } else if (arg == "--text-file" && i + 1 < argc) {
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in)
                return Fail(std::string("cannot read ") + argv[i]);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else if (!arg.empty() && arg[0] != '-' && fontFile.empty()) {
            fontFile = arg;
        } else if (!arg.empty() && arg[0] != '-') {
            const int size = std::atoi(arg.c_str());
            if (size <= 0 || size > 4096)
                return Usage();
            sizes.push_back(size);
        } else {
            return Usage();
        }
    }
    if (output.empty() || fontFile.empty() || sizes.empty())
        return Usage();

    fontpack::CGlyphRasterizer rasterizer;
    if (!rasterizer.Open(fontFile))
        return Fail("cannot open the font " + fontFile);
    std::vector<unsigned> codes = fontpack::SingleByteCodes();
    const std::vector<unsigned> textCodes = fontpack::CodesOfText(text);
    codes.insert(codes.end(), textCodes.begin(), textCodes.end());
    std::vector<fontpack::SFont> fonts(1);
    for (int size : sizes) {
        fontpack::SGlyphSet& set = fonts[0].sizes.emplace_back();
        set.size = size;
        fontpack::AddGlyphs(rasterizer, codes, set);
    }
    std::vector<std::uint8_t> image;
    std::string error;
    if (!fontpack::WriteFontPack(fonts, image, error))
        return Fail(error);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush())
        return Fail("cannot write " + output);
    return 0;
}
