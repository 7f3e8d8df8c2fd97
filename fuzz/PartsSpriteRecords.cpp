// Reads arbitrary bytes as the save record or the EX text of a sprite kind
// (CG, rectangle detection, CG detection, loop CG, the two gauges, numeral),
// then writes what was read and checks that it reads back the same. The
// first byte chooses the kind (its value % 7) and the form (below 128 a
// record, else EX text). There is no CG manager: every CG name but the
// empty one is missing.
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/GaugeSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "parts/sprites/NumeralSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

partsengine::CSprite* MakeSprite(int kind)
{
    switch (kind) {
    case 0: return new partsengine::CCGSprite;
    case 1: return new partsengine::CRectangleDetectionSprite;
    case 2: return new partsengine::CCGDetectionSprite;
    case 3: return new partsengine::CLoopCGSprite;
    case 4: return new partsengine::CHGaugeSprite;
    case 5: return new partsengine::CVGaugeSprite;
    default: return new partsengine::CNumeralSprite;
    }
}

Bytes Saved(const partsengine::CSprite& sprite)
{
    fileimage::CFileImageMaker maker;
    sprite.Save(maker);
    return maker.GetImage();
}

std::vector<std::string> Dumped(const partsengine::CSprite& sprite)
{
    std::vector<std::string> lines;
    sprite.DumpEX(lines);
    return lines;
}

void CheckRecord(int kind, const std::uint8_t* data, std::size_t size)
{
    partsengine::CSprite* sprite = MakeSprite(kind);
    fileimage::CFileImageAnalyser reader(data, data + size);
    if (sprite->Load(40, reader, false)) {
        const Bytes first = Saved(*sprite);
        partsengine::CSprite* again = MakeSprite(kind);
        fileimage::CFileImageAnalyser back(first.data(), first.data() + first.size());
        if (!again->Load(40, back, false) || back.Remaining() != 0 || Saved(*again) != first)
            std::abort();
        again->Release();
    }
    sprite->Release();
}

// The node "part" of an EX text, or null.
IEXTreeReader* PartNode(IEXReader* reader) { return reader ? reader->GetTree("part") : nullptr; }

void CheckText(int kind, const std::uint8_t* data, std::size_t size)
{
    IEXReader* reader = CreateEXReaderFromText(data, int(size));
    partsengine::CSprite* sprite = MakeSprite(kind);
    sprite->ReadEX(0, PartNode(reader), false);
    const std::vector<std::string> first = Dumped(*sprite);
    std::string text = "part\n";
    for (const std::string& line : first)
        text += "*\t" + line + "\r\n";
    IEXReader* written =
        CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (!written)
        std::abort();
    partsengine::CSprite* again = MakeSprite(kind);
    again->ReadEX(0, PartNode(written), false);
    if (Dumped(*again) != first)
        std::abort();
    again->Release();
    written->Release();
    sprite->Release();
    if (reader)
        reader->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int kind = data[0] % 7;
    if (data[0] < 128)
        CheckRecord(kind, data + 1, size - 1);
    else
        CheckText(kind, data + 1, size - 1);
    return 0;
}
