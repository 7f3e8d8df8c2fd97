#pragma once

// What the sprite fuzz targets check of every sprite kind: a record that
// loads is saved and loads back the same, and EX text read in is written and
// reads back the same.

#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/sprites/Sprite.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzsupport {

inline std::vector<std::uint8_t> SavedSprite(const partsengine::CSprite& sprite)
{
    fileimage::CFileImageMaker maker;
    sprite.Save(maker);
    return maker.GetImage();
}

inline std::vector<std::string> DumpedSprite(const partsengine::CSprite& sprite)
{
    std::vector<std::string> lines;
    sprite.DumpEX(lines);
    return lines;
}

// The node "part" of an EX text, or null.
inline IEXTreeReader* PartNode(IEXReader* reader) { return reader ? reader->GetTree("part") : nullptr; }

// The sprite make() gives, loaded from the record, or null when the record
// does not load (the sprite released then).
template <class Make>
partsengine::CSprite* LoadRecordReadsBack(Make make, const std::uint8_t* data, std::size_t size)
{
    partsengine::CSprite* sprite = make();
    fileimage::CFileImageAnalyser reader(data, data + size);
    if (!sprite->Load(40, reader, false)) {
        sprite->Release();
        return nullptr;
    }
    const std::vector<std::uint8_t> first = SavedSprite(*sprite);
    partsengine::CSprite* again = make();
    fileimage::CFileImageAnalyser back(first.data(), first.data() + first.size());
    if (!again->Load(40, back, false) || back.Remaining() != 0 || SavedSprite(*again) != first)
        std::abort();
    again->Release();
    return sprite;
}

// The sprite make() gives, read from the EX text's node "part".
template <class Make>
partsengine::CSprite* ReadEXReadsBack(Make make, const std::uint8_t* data, std::size_t size)
{
    IEXReader* reader = CreateEXReaderFromText(data, int(size));
    partsengine::CSprite* sprite = make();
    sprite->ReadEX(0, PartNode(reader), false);
    const std::vector<std::string> first = DumpedSprite(*sprite);
    std::string text = "part\n";
    for (const std::string& line : first)
        text += "*\t" + line + "\r\n";
    IEXReader* written =
        CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (!written)
        std::abort();
    partsengine::CSprite* again = make();
    again->ReadEX(0, PartNode(written), false);
    if (DumpedSprite(*again) != first)
        std::abort();
    again->Release();
    written->Release();
    if (reader)
        reader->Release();
    return sprite;
}

} // namespace fuzzsupport
