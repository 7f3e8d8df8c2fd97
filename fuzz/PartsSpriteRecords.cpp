// Reads arbitrary bytes as the save record or the EX text of a sprite kind
// (CG, rectangle detection, CG detection, loop CG, the two gauges, numeral),
// then writes what was read and checks that it reads back the same. The
// first byte chooses the kind (its value % 7) and the form (below 128 a
// record, else EX text). There is no CG manager: every CG name but the
// empty one is missing.
#include "fuzz/SpriteRoundTrip.h"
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

void CheckRecord(int kind, const std::uint8_t* data, std::size_t size)
{
    if (partsengine::CSprite* sprite = fuzzsupport::LoadRecordReadsBack([kind] { return MakeSprite(kind); }, data, size))
        sprite->Release();
}

void CheckText(int kind, const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::ReadEXReadsBack([kind] { return MakeSprite(kind); }, data, size)->Release();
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
