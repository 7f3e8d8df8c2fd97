/*
 * Compiles scenario text into one image per function and packs the images into an archive.
 * CompileText has the syntax class parse and build each function, WriteFunctionBits turns the
 * result into a bit stream, and MakeImage compresses that behind a header. PackScenarioArchive
 * hands the images to the archive writer. The seed makers run the same path on a sample text and
 * add irregular input.
 */
#include "tools/scenario/ScenarioWriter.h"

#include "adventure/advengine/FunctionSyntax.h"
#include "adventure/advengine/ScenarioImage.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "tools/pack/OBKWriter.h"

#include <cstring>

namespace scenariotool {

// The function must have its lines built already. Attributes are written before the character map
// that their indices refer to, so a reader has to keep the indices until the map arrives. bits is
// set only on success.
bool WriteFunctionBits(const advengine::CFunctionSyntax& function, Bytes& bits, std::string& error)
{
    using advengine::CCharMap;
    // The count goes into a field of fixed width, so a larger number has to be refused here.
    if (function.GetAttributes().size() > static_cast<std::size_t>(advengine::kScenarioImageMaxAttributes)) {
        error = "more than " + std::to_string(advengine::kScenarioImageMaxAttributes) + " attributes";
        return false;
    }
    fileimage::CFileImageBitMaker writer;
    writer.WriteBits(0, advengine::kScenarioImageLeadBits);
    writer.WriteBits(static_cast<int>(function.GetAttributes().size()), advengine::kScenarioImageCountBits);
    for (const auto& [key, value] : function.GetAttributes()) {
        writer.WriteBits(0, 1);
        CCharMap::WriteIndices(writer, key);
        CCharMap::WriteIndices(writer, value);
    }
    function.GetCharMap().WriteTable(writer);
    writer.WriteInt32(function.GetLineCount());
    for (const advengine::CLineSyntax& line : function.GetLines()) {
        writer.WriteBits(0, 1);
        line.Write(writer);
    }
    bits = writer.GetImage();
    return true;
}

Bytes MakeImage(const Bytes& bits)
{
    const Bytes packed = obkpack::Compress(bits);
    Bytes image;
    image.reserve(advengine::kScenarioImageHeaderSize + packed.size());
    image.resize(advengine::kScenarioImageHeaderSize);
    std::memcpy(image.data(), advengine::kScenarioImageTag, 4);
    const std::int32_t header[] = {advengine::kScenarioImageVersion, static_cast<std::int32_t>(packed.size()),
                                   static_cast<std::int32_t>(bits.size())};
    // Stores each number low byte first on any host, after the four tag bytes. i = 1 puts the
    // packed size at offset 8, where 300 (0x12C) becomes 2C 01 00 00.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            image[4 + i * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(header[i]) >> (8 * b));
    image.insert(image.end(), packed.begin(), packed.end());
    return image;
}

// Appends to functions, so those compiled before a failing one stay in the list. The whole text is
// handed to the parser again for each name found.
bool CompileText(std::string_view text, std::vector<SCompiledFunction>& functions, std::string& error)
{
    for (const std::string& name : advengine::CFunctionSyntax::ListFunctionNamesInText(text)) {
        advengine::CFunctionSyntax function;
        advengine::CToken errorToken;
        std::string errorText;
        if (!function.ParseText(text, name) || !function.BuildLines(errorToken, errorText)) {
            error = name + ":" + std::to_string(errorToken.line) + ":" + std::to_string(errorToken.column) + ": " +
                    errorText;
            return false;
        }
        Bytes bits;
        if (!WriteFunctionBits(function, bits, error)) {
            error = name + ": " + error;
            return false;
        }
        functions.push_back({name, MakeImage(bits)});
    }
    return true;
}

// The default options mean version 3, marked as rebuilt, with shared keys refused, so two
// functions whose names give the same key make this fail.
bool PackScenarioArchive(const std::vector<SCompiledFunction>& functions, Bytes& archive, std::string& error)
{
    std::vector<obkpack::SPackEntry> entries;
    for (const SCompiledFunction& function : functions)
        entries.push_back({function.name, function.image});
    return obkpack::BuildOBKImage(entries, obkpack::SPackOptions(), archive, error);
}

namespace {

// Every kind of line and value, attributes, comments and a two-byte text.
constexpr std::string_view kEveryLine = "void all() [\"key\", \"value\"] [\"place\", \"\x8a\x58\"] {\n"
                                        "  '\x82\xa0message' { }\n"
                                        "  if (Flag(\"x\") == 3) { IF (Other() == 12) }\n"
                                        "  Call(1, -2.5, true, \"text\", name, , -x);\n"
                                        "  Plain; // a comment\n"
                                        "}\n";

} // namespace

// After the full sample come short texts that strain the syntax, among them nested comment marks,
// a number with two points and an unclosed quote.
std::vector<std::string> MakeTextSeeds()
{
    return {std::string(kEveryLine),
            "## header\nvoid a() { /* /* nested */ */ 'one' 'two' }\n.comment\nvoid b() { x(1.5f, 2.3.4); }\n",
            "void bad() { if (f() == -1) }\n", "void bad() { f 1; }\n", "void open() { \"unclosed\n}\n"};
}

std::vector<Bytes> MakeImageSeeds()
{
    std::vector<Bytes> seeds;
    std::vector<SCompiledFunction> functions;
    std::string error;
    if (CompileText(kEveryLine, functions, error))
        for (const SCompiledFunction& function : functions)
            seeds.push_back(function.image);
    // The bit stream alone, which the target also reads as an image's inside.
    advengine::CFunctionSyntax function;
    advengine::CToken errorToken;
    Bytes bits;
    // The name must match the function declared in kEveryLine.
    if (function.ParseText(kEveryLine, "all") && function.BuildLines(errorToken, error) &&
        WriteFunctionBits(function, bits, error))
        seeds.push_back(bits);
    // An empty function, and the whole image cut short.
    seeds.push_back(MakeImage(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Images of 24 bytes or fewer are not cut, so more than 16 bytes, the tag and three numbers,
    // stay in the copy. An image of 40 bytes leaves 32, while its header still gives the full
    // packed size.
    if (!seeds.empty() && seeds.front().size() > 24)
        seeds.emplace_back(seeds.front().begin(), seeds.front().end() - 8);
    return seeds;
}

} // namespace scenariotool
