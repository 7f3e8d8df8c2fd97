// Reads arbitrary bytes as the save record or the EX text of a construction
// sprite, builds the program, then writes what was read and checks that it
// reads back the same. The first byte chooses the form (below 128 a record,
// else EX text). Programs are built only while every picture they would make
// stays within 1024 x 1024 and every font within 128 pixels; there is no CG
// manager and no text surface: those commands fail or draw nothing.
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/sprites/construction/ConstructionKeys.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;
using partsengine::CConstructionSprite;

constexpr int kMaxSide = 1024;
constexpr int kMaxFont = 128;

bool IsSmall(const CConstructionProcess& p)
{
    const bool scaled = p.command == 13 || p.command == 14 || p.command == 20 || p.command == 22;
    const bool creates = p.command == 0 || p.command == 1;
    if ((creates || scaled) && (p.destination.width > kMaxSide || p.destination.height > kMaxSide))
        return false;
    return p.font.size <= kMaxFont;
}

bool IsSmall(const CConstructionProcessList& program)
{
    for (const CConstructionProcess& p : program.GetAll())
        if (!IsSmall(p))
            return false;
    return true;
}

Bytes Saved(const CConstructionSprite& sprite)
{
    fileimage::CFileImageMaker maker;
    sprite.Save(maker);
    return maker.GetImage();
}

std::vector<std::string> Dumped(const CConstructionSprite& sprite)
{
    std::vector<std::string> lines;
    sprite.DumpEX(lines);
    return lines;
}

void CheckRecord(partsengine::CConstructionSurfaceMaker& maker, const std::uint8_t* data, std::size_t size)
{
    CConstructionProcessList program;
    fileimage::CFileImageAnalyser scan(data, data + size);
    partsengine::ReadConstructionProgram(scan, program);
    if (!IsSmall(program))
        return;
    auto* sprite = new CConstructionSprite(&maker);
    fileimage::CFileImageAnalyser reader(data, data + size);
    if (sprite->Load(40, reader, false)) {
        const Bytes first = Saved(*sprite);
        auto* again = new CConstructionSprite(&maker);
        fileimage::CFileImageAnalyser back(first.data(), first.data() + first.size());
        if (!again->Load(40, back, false) || back.Remaining() != 0 || Saved(*again) != first)
            std::abort();
        again->Release();
    }
    sprite->Release();
}

IEXTreeReader* PartNode(IEXReader* reader) { return reader ? reader->GetTree("part") : nullptr; }

void CheckText(partsengine::CConstructionSurfaceMaker& maker, const std::uint8_t* data, std::size_t size)
{
    IEXReader* reader = CreateEXReaderFromText(data, int(size));
    // The records as the sprite will read them, to keep the pictures small.
    const common::CEXTreeReader list(common::CEXTreeReader(PartNode(reader)).GetTree(partsengine::kKeyProcessList));
    for (int i = 0; i < list.GetTreeCount(); ++i) {
        CConstructionProcess p;
        p.ReadEX(list.GetTree(list.GetTreeName(i)));
        if (!IsSmall(p)) {
            if (reader)
                reader->Release();
            return;
        }
    }
    auto* sprite = new CConstructionSprite(&maker);
    sprite->ReadEX(0, PartNode(reader), false);
    const std::vector<std::string> first = Dumped(*sprite);
    std::string text = "part\n";
    for (const std::string& line : first)
        text += "*\t" + line + "\r\n";
    IEXReader* written = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (!written)
        std::abort();
    auto* again = new CConstructionSprite(&maker);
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
    static const bool ready = [] {
        CreateSurfaceFactory();
        CreateGraphImplement();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 4096)
        return 0;
    partsengine::CConstructionSurfaceMaker maker;
    if (data[0] < 128)
        CheckRecord(maker, data + 1, size - 1);
    else
        CheckText(maker, data + 1, size - 1);
    return 0;
}
