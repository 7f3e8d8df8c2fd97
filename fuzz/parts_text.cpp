// Reads arbitrary bytes as the text sprite's save record, its EX text, or a
// marked-up text, lays the text out in full with the system's faces, moves
// its window and time and hit-tests it; records and EX text must read back
// the same. The first byte chooses the form (its value % 3) and, for a
// marked-up text, whether tags and shown line breaks are on. Inputs that
// ask for characters a thousand pixels tall or larger, or as far apart, are
// skipped: they only measure the renderer (a highlight is as wide as its
// character and the spacing after it, and as tall as its line).
#include "fuzz/SpriteRoundTrip.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/text/TextSprite.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using partsengine::CTextSprite;

void StartComponents()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    CreateSurfaceFactory();
    CreateGraphImplement();
    CreateTextSurfaceManager();
    AttachTextSurfaceRenderers();
    partsengine::SetDefaultProjection(640, 480);
}

// Four digits in a row, or a record whose font sizes, character spacing or
// line spacing (its two decorations: size, then spacing and leading after
// the rest of the font) are that large.
bool AsksForHugeCharacters(const std::uint8_t* data, std::size_t size, bool record)
{
    int digits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        digits = std::isdigit(data[i]) ? digits + 1 : 0;
        if (digits >= 4)
            return true;
    }
    if (!record)
        return false;
    static constexpr std::size_t kOffsets[] = {4, 40, 44, 52, 88, 92};
    for (const std::size_t offset : kOffsets) {
        std::int32_t value = 0;
        if (offset + 4 <= size) {
            std::memcpy(&value, data + offset, 4);
            if (value > 999 || value < -999)
                return true;
        }
    }
    return false;
}

// Lays out at an origin mode, scrolls, advances time and tests hits.
void Exercise(CTextSprite& sprite, std::uint8_t choice)
{
    partsengine::SPartsModelValues values;
    values.x = 20;
    values.y = 30;
    values.originMode = choice % 10;
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(values);
    sprite.ApplyBlender(blender);
    sprite.HitTest(25.5f, 35.5f, blender, true);
    sprite.HitTest(25.5f, 35.5f, blender, false);
    sprite.Update(150);
    sprite.SetSurfaceArea(choice % 7, choice % 5, 40 + choice % 50, choice % 30);
    sprite.ApplyBlender(blender);
    sprite.GetWidth();
    sprite.GetHeight();
    sprite.IsDisplayFinished();
    sprite.RemoveFirstLine();
    sprite.ApplyBlender(blender);
}

CTextSprite* NewSprite() { return new CTextSprite; }

void CheckRecord(const std::uint8_t* data, std::size_t size, std::uint8_t choice)
{
    if (partsengine::CSprite* sprite = fuzzsupport::LoadRecordReadsBack(NewSprite, data, size)) {
        Exercise(static_cast<CTextSprite&>(*sprite), choice);
        sprite->Release();
    }
}

void CheckText(const std::uint8_t* data, std::size_t size, std::uint8_t choice)
{
    partsengine::CSprite* sprite = fuzzsupport::ReadEXReadsBack(NewSprite, data, size);
    Exercise(static_cast<CTextSprite&>(*sprite), choice);
    sprite->Release();
}

void CheckMarkup(const std::uint8_t* data, std::size_t size, std::uint8_t choice)
{
    auto* sprite = new CTextSprite;
    sprite->SetTagProcessing(choice & 8);
    sprite->SetShowLineBreaks(choice & 16);
    sprite->SetCharacterTime(choice & 32 ? 40 : 0);
    sprite->AddHighlight(choice % 11, 3 + choice % 13, 255, 128, 0);
    sprite->SetText(std::string(reinterpret_cast<const char*>(data), size));
    Exercise(*sprite, choice);
    sprite->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 2048)
        return 0;
    const int form = data[0] % 3;
    if (AsksForHugeCharacters(data + 1, size - 1, form == 0))
        return 0;
    StartComponents();
    if (form == 0)
        CheckRecord(data + 1, size - 1, data[0]);
    else if (form == 1)
        CheckText(data + 1, size - 1, data[0]);
    else
        CheckMarkup(data + 1, size - 1, data[0]);
    return 0;
}
