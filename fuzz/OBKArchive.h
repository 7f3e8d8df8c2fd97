#pragma once

#include "data/obkfactory/OBKFile.h"
#include "foundation/common/Memory.h"
#include "foundation/common/StringWrapper.h"
#include "fuzz/FuzzFolder.h"
#include "tools/pack/OBKWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

// What both archive targets share: an archive made from the input in one of
// three ways, read by the engine's reader and then used as a game would.
namespace fuzzsupport {

// A well-formed archive of the version, its entries taken from the input,
// then with a few of its bytes overwritten at chosen places.
inline std::vector<std::uint8_t> DamagedArchive(FuzzedDataProvider& input, int version)
{
    std::vector<obkpack::SPackEntry> entries(input.ConsumeIntegralInRange(0, 6));
    for (obkpack::SPackEntry& entry : entries) {
        entry.name = input.ConsumeRandomLengthString(24);
        entry.data = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 64));
        entry.wordA = input.ConsumeIntegral<std::uint32_t>();
    }
    obkpack::SPackOptions options;
    options.version = version;
    options.rebuilt = input.ConsumeBool();
    options.allowSharedKeys = true;
    std::vector<std::uint8_t> image;
    std::string error;
    obkpack::BuildOBKImage(entries, options, image, error);
    for (int n = input.ConsumeIntegralInRange(0, 4); n > 0 && !image.empty(); --n)
        image[input.ConsumeIntegralInRange<std::size_t>(0, image.size() - 1)] = input.ConsumeIntegral<std::uint8_t>();
    return image;
}

// Reads the archive and drives every operation over what it holds.
inline void ReadArchive(const std::vector<std::uint8_t>& image, FuzzedDataProvider& input)
{
    WriteInput("f.obk", image);
    auto* archive = new obkfactory::COBKFile;
    archive->AddArchive("f.obk");
    common::CStringWrapper name;
    const int count = archive->GetCount();
    for (int i = 0; i < count && i < 8; ++i) {
        archive->GetName(&name, i);
        for (const int size : {0, -1, 3}) {
            if (IMemory* memory = archive->Load(name.Get(), size))
                memory->Release();
        }
    }
    const std::string pattern = input.ConsumeRandomLengthString(8);
    archive->FindContaining(pattern.c_str());
    archive->FindPrefix(pattern.c_str());
    archive->FindSuffix(pattern.c_str());
    for (int i = -1; i <= archive->GetFoundCount(); ++i)
        archive->GetFoundName(&name, i);
    archive->Release();
}

// One input: the archive made from it (a whole file as it comes, an
// arbitrary entry table that wrapTable puts into a sound container, or a
// damaged well-formed archive), then read and used.
template <class WrapTable>
int FuzzArchive(const std::uint8_t* data, std::size_t size, int version, WrapTable wrapTable)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::uint8_t> image;
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        image = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
        break;
    case 1:
        image = wrapTable(input);
        break;
    default:
        image = DamagedArchive(input, version);
        break;
    }
    ReadArchive(image, input);
    return 0;
}

} // namespace fuzzsupport
