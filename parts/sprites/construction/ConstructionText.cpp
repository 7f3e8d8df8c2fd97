// The text commands: characters from the text-surface manager, runs of
// dashes as one bar, line feeds back to the start of the line.
#include "parts/sprites/construction/ConstructionExecutor.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/textsurface/DashTextSurfaceCreater.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/sprites/construction/ConstructionMessages.h"
#include "platform/ShiftJIS.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

constexpr char kDash[] = "\x81\x5c";

// A line's height in 64 bits: the size made even and a margin above and
// below (the larger of bold and edge, each capped at the size).
std::int64_t LineHeight(const textsurface::CTextSurfaceProperty& font)
{
    const std::int64_t size = font.size;
    return size + (size & 1) + 2 * std::int64_t(font.GetMargin());
}

} // namespace

std::vector<std::string> SplitTextCharacters(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool twoBytes = IsShiftJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        characters.push_back(text.substr(i, twoBytes ? 2 : 1));
        i += twoBytes ? 1 : 0;
    }
    return characters;
}

SDashRun MeasureDashRun(std::int64_t count, const textsurface::CTextSurfaceProperty& font, int spacing)
{
    int dash = 0;
    if (!MeasureText(font, kDash, dash))
        dash = 0;
    return {count * (std::int64_t(dash) + spacing) - spacing, LineHeight(font)};
}

bool CConstructionExecutor::Text(const CConstructionProcess& p, EPut how)
{
    const std::int64_t pictureWidth = m_picture.GetWidth();
    const std::int64_t pictureHeight = m_picture.GetHeight();
    const textsurface::CTextSurfaceProperty& font = p.font;
    textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
    const std::vector<std::string> characters = SplitTextCharacters(p.text);
    std::int64_t penX = p.destination.x;
    std::int64_t penY = p.destination.y;
    // Puts a character's surface at the pen, cut at the picture's right
    // and bottom edges, and returns the width drawn (never below 0, so the
    // pen cannot walk back into the picture from beyond its edge).
    const auto draw = [&](ISurface* surface, std::int64_t w, std::int64_t h) {
        const std::int64_t drawnWidth = std::min(w, pictureWidth - penX);
        const std::int64_t drawnHeight = std::min(h, pictureHeight - penY);
        if (drawnWidth > 0 && drawnHeight > 0)
            Put(how, penX, penY, surface, drawnWidth, drawnHeight);
        return std::max<std::int64_t>(drawnWidth, 0);
    };
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string& character = characters[i];
        if (character == "\n") {
            penY += LineHeight(font) + p.lineSpacing;
            penX = p.destination.x;
            continue;
        }
        if (character == kDash) {
            std::size_t count = 1;
            while (i + count < characters.size() && characters[i + count] == kDash)
                ++count;
            i += count - 1;
            const SDashRun bar = MeasureDashRun(std::int64_t(count), font, p.characterSpacing);
            // A long bar is made only as long as the picture shows of it,
            // so that a run of any length stays within what the renderer
            // draws; it is made longer by its height, which holds its end's
            // inset and thickening, so that what shows is the cut of the
            // whole bar.
            const std::int64_t inPicture = std::min(bar.width, pictureWidth - penX);
            const std::int64_t made =
                std::min({bar.width, inPicture + bar.height, std::int64_t(textsurface::kLargestDashBar)});
            if (bar.width >= 1 && bar.height >= 1 && inPicture < 1) {
                penX += p.characterSpacing;
                continue;
            }
            ISurface* surface = bar.width >= 1 && bar.height >= 1 && bar.height <= INT_MAX
                                    ? CreateDashTextSurface(int(made), int(bar.height), font)
                                    : nullptr;
            if (!surface) {
                WriteDebugLog(FormatString(constructiontext::kTextFailed, p.destination.x, p.destination.y,
                                           p.text.c_str()));
                return false;
            }
            draw(surface, made, bar.height);
            penX += inPicture + p.characterSpacing;
            surface->Release();
            continue;
        }
        ISurface* glyph = manager ? manager->GetTextSurface(font, character) : nullptr;
        if (!glyph) {
            penX += p.characterSpacing;
            continue;
        }
        draw(glyph, glyph->GetWidth(), glyph->GetHeight());
        penX += glyph->GetWidth() + std::int64_t(p.characterSpacing);
        glyph->Release();
    }
    return true;
}

} // namespace partsengine
