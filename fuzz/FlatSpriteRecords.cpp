// Reads arbitrary bytes as the save record or the EX text of a Flat sprite,
// with its replacement pairs and play speed, then writes what was read and
// checks that it reads back the same. The first byte chooses the form
// (below 128 a record, else EX text). The Flat engine has no archive: every
// Flat name but the empty one is missing, so only records naming no Flat
// load.
#include "fuzz/SpriteRoundTrip.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"

#include <cstdint>

namespace {

partsengine::CFlatEngine& Engine()
{
    static partsengine::CFlatEngine engine;
    return engine;
}

partsengine::CSprite* MakeSprite()
{
    return new partsengine::CFlatSprite(nullptr, nullptr, &Engine());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    if (data[0] < 128) {
        if (partsengine::CSprite* sprite = fuzzsupport::LoadRecordReadsBack(MakeSprite, data + 1, size - 1))
            sprite->Release();
    } else {
        fuzzsupport::ReadEXReadsBack(MakeSprite, data + 1, size - 1)->Release();
    }
    return 0;
}
