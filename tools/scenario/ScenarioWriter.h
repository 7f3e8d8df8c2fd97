#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace advengine {
class CFunctionSyntax;
}

// Compiles scenario text into the images the engine reads from a game's
// scenario archive, with the engine's own parser and line writers, and
// packs them. The unused bits of an image are written as 0.
namespace scenariotool {

using Bytes = std::vector<std::uint8_t>;

struct SCompiledFunction {
    std::string name;
    Bytes image;
};

// The bit stream of a built function: attributes, character map, lines.
// False for more attributes than the count holds.
bool WriteFunctionBits(const advengine::CFunctionSyntax& function, Bytes& bits, std::string& error);
// The whole image around a bit stream: header, then the stream compressed.
Bytes MakeImage(const Bytes& bits);
// Every function of one scenario text (which ends with a line break, as
// files do), in file order. A syntax error names the function, the line
// and column of the failing line, and the error text.
bool CompileText(std::string_view text, std::vector<SCompiledFunction>& functions, std::string& error);
// The scenario archive of the functions, each entry named after its
// function.
bool PackScenarioArchive(const std::vector<SCompiledFunction>& functions, Bytes& archive, std::string& error);

// Seeds for the fuzz targets: scenario texts, and images of every line
// kind with attributes and damaged forms.
std::vector<std::string> MakeTextSeeds();
std::vector<Bytes> MakeImageSeeds();

} // namespace scenariotool
