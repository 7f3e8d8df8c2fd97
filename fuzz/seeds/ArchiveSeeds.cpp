// Seeds of the targets over archives and movie pictures, made with the
// packers' and the movie encoder's writers.
#include "fuzz/seeds/SeedInput.h"
#include "fuzz/seeds/Seeds.h"
#include "tools/apeg/ApegWriter.h"
#include "tools/pack/OBKWriter.h"
#include "tools/slk/SlkWriter.h"

#include <cstdlib>

namespace fuzzseeds {

SeedList ApegPictureSeeds()
{
    // The target's second byte 0x5F: a movie 32 pixels wide and 21 high.
    constexpr int kWidth = 32;
    constexpr int kHeight = 21;
    constexpr std::uint8_t kSize = 0x40 | (kWidth - 1);
    apegtool::SClipSettings settings;
    settings.bFrames = 1;
    // Every prediction case, not only the ones a search would pick.
    settings.encoder.forceVectors = true;
    apegtool::CClipEncoder encoder(kWidth, kHeight, settings);
    encoder.Encode(3, [](int index) {
        return apegtool::FromRgb(apegtool::PatternRgb(kWidth, kHeight, index), kWidth, kHeight);
    });
    // Decoding order: I, P, B. The first byte picks the decode by its
    // remainder by 3; 4 also asks for references as pictures hold them.
    SeedList seeds;
    const std::pair<const char*, std::uint8_t> kinds[] = {{"intra", 0}, {"predicted", 4}, {"bidirectional", 2}};
    const auto& pictures = encoder.GetFile().pictures;
    for (std::size_t i = 0; i < pictures.size() && i < 3; ++i) {
        Bytes seed{kinds[i].second, kSize};
        seed.insert(seed.end(), pictures[i].payload.begin(), pictures[i].payload.end());
        seeds.emplace_back(kinds[i].first, std::move(seed));
    }
    return seeds;
}

namespace {

std::vector<obkpack::SPackEntry> ArchiveEntries()
{
    std::vector<obkpack::SPackEntry> entries(3);
    entries[0].name = "data\\ex.txtex";
    entries[0].data = BytesOf("a = 1\r\n");
    entries[1].name = "cg\\bg01.qnt";
    entries[1].data = Bytes(48, 0x11);
    entries[1].wordA = 7;
    entries[2].name = "\x89\xb9\\voice.ogg"; // "音"
    entries[2].data = BytesOf("OggS");
    return entries;
}

} // namespace

SeedList OBKArchiveV2Seeds()
{
    SeedList seeds;
    for (const bool rebuilt : {false, true}) {
        obkpack::SPackOptions options;
        options.version = 2;
        options.rebuilt = rebuilt;
        Bytes image;
        std::string error;
        if (!obkpack::BuildOBKImage(ArchiveEntries(), options, image, error))
            std::abort();
        // A whole file as it comes, then the name pattern to search for.
        CSeedInput input;
        input.Integral(0, 0, 2).SizedBytes(image, 4096).String("bg");
        seeds.emplace_back(rebuilt ? "packed-rebuilt" : "packed", input.Take());
    }
    // The target packs the entries itself, damaging no byte.
    CSeedInput input;
    input.Integral(2, 0, 2);
    const std::vector<obkpack::SPackEntry> entries = ArchiveEntries();
    input.Integral(static_cast<int>(entries.size()), 0, 6);
    for (const obkpack::SPackEntry& entry : entries)
        input.String(entry.name).Integral<std::size_t>(entry.data.size(), 0, 64).Bytes(entry.data).Integral(entry.wordA);
    input.Bool(true).Integral(0, 0, 4).String("voice");
    seeds.emplace_back("entries", input.Take());
    return seeds;
}

SeedList ShaderArchiveSeeds()
{
    const std::string source = slkpack::MakeVariantSource("void main() { gl_FragColor = vec4(1.0); }\n", 5);
    std::vector<slkpack::SSlkEntry> entries(2);
    entries[0].id = 0;
    entries[0].data = BytesOf(source);
    entries[1].id = 5;
    entries[1].data = BytesOf("void main() {}\n");
    entries[1].compress = false;
    const Bytes image = slkpack::BuildSlkImage(entries);
    SeedList seeds;
    for (const bool fromFile : {false, true}) {
        CSeedInput input;
        input.Bool(fromFile).Integral<std::uint32_t>(5).Bytes(image);
        seeds.emplace_back(fromFile ? "file" : "memory", input.Take());
    }
    return seeds;
}

} // namespace fuzzseeds
