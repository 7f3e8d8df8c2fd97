#include "platform/TextFont.h"

#include "platform/GlyphRaster.h"
#include "platform/TextCodec.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// One loaded face, shared by every font made from it. FreeType faces are
// not thread-safe, so each use holds the entry's lock; each font keeps its
// own size object and activates it under that lock.
struct SFontEntry {
    std::mutex lock;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    CGlyphRaster raster;

    ~SFontEntry()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

// "明朝" in code page 932.
constexpr std::string_view kMinchoMark = "\x96\xBE\x92\xA9";
constexpr const char* kGothicFamily = "IPAGothic";
constexpr const char* kMinchoFamily = "IPAMincho";

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The file fontconfig chooses for a family; empty when there is none.
bool FindFontFile(const char* family, std::string& file, int& index)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    bool found = false;
    if (match) {
        FcChar8* path = nullptr;
        int faceIndex = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
                faceIndex = 0;
            index = faceIndex;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// Faces are found and loaded once per family for the life of the process.
SFontEntry* GetFontEntry(const char* family)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<SFontEntry>> entries;
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.find(family);
    if (it != entries.end())
        return it->second.get();
    auto entry = std::make_unique<SFontEntry>();
    std::string file;
    int index = 0;
    if (!FindFontFile(family, file, index) || FT_Init_FreeType(&entry->library) != 0 ||
        FT_New_Face(entry->library, file.c_str(), index, &entry->face) != 0) {
        entries.emplace(family, nullptr);
        return nullptr;
    }
    FT_Select_Charmap(entry->face, FT_ENCODING_UNICODE);
    return entries.emplace(family, std::move(entry)).first->second.get();
}

} // namespace

CTextFont::CTextFont(SFontEntry* entry, void* size, int height, int ascent, bool vertical)
    : m_entry(entry), m_size(size), m_height(height), m_ascent(ascent), m_vertical(vertical)
{
}

std::unique_ptr<CTextFont> CTextFont::Create(std::string_view faceName, int height)
{
    if (height <= 0 || height > 0x7FFF)
        return nullptr;
    const bool vertical = !faceName.empty() && faceName.front() == '@';
    const bool mincho = faceName.find(kMinchoMark) != std::string_view::npos;
    SFontEntry* entry = GetFontEntry(mincho ? kMinchoFamily : kGothicFamily);
    if (!entry)
        return nullptr;
    std::lock_guard<std::mutex> guard(entry->lock);
    FT_Size size = nullptr;
    if (FT_New_Size(entry->face, &size) != 0)
        return nullptr;
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(entry->face, 0, static_cast<FT_UInt>(height)) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    // GDI puts the baseline at the face's ascent scaled to the em height
    // asked for; the hinted metrics would round it to whole pixels of
    // their own.
    const FT_Face face = entry->face;
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1;
    const int ascent = static_cast<int>((static_cast<long long>(face->ascender) * height + unitsPerEm / 2) / unitsPerEm);
    return std::unique_ptr<CTextFont>(new CTextFont(entry, size, height, ascent, vertical));
}

CTextFont::~CTextFont()
{
    std::lock_guard<std::mutex> guard(m_entry->lock);
    FT_Done_Size(static_cast<FT_Size>(m_size));
}

void CTextFont::Draw(CDibSection& target, int x, int y, std::string_view text, std::uint8_t ink) const
{
    const SBitmapInfoHeader& header = target.GetInfo().header;
    if (header.bitCount != 8)
        return;
    const int pitch = target.GetStride();
    const int width = header.width;
    const int rows = target.GetRows();
    std::uint8_t* bits = target.GetBits();

    std::lock_guard<std::mutex> guard(m_entry->lock);
    FT_Face face = m_entry->face;
    FT_Activate_Size(static_cast<FT_Size>(m_size));
    std::vector<std::uint8_t> upright;
    int pen = x;
    std::size_t i = 0;
    while (i < text.size() && pen < width) {
        const std::size_t length =
            IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        const std::wstring wide = Cp932ToWide(text.substr(i, length));
        i += length;
        const FT_UInt glyph = wide.empty() ? 0 : FT_Get_Char_Index(face, static_cast<FT_ULong>(wide[0]));
        // Outlines at the size asked for, without hinting: at four times
        // the character size the grid fitting gains nothing.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (m_vertical && length == 2) {
            // The em square is drawn upright aside and laid turned a
            // quarter counter-clockwise: its top edge becomes the left.
            const int em = m_height;
            upright.assign(static_cast<std::size_t>(em) * em, 0);
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
                m_entry->raster.Fill(slot->outline, upright.data(), em, em, em, 0, m_ascent, 1);
            for (int v = 0; v < em; ++v) {
                const int ty = y + v;
                if (ty < 0 || ty >= rows)
                    continue;
                std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(ty) * pitch;
                // Target (u, v) shows upright (em - 1 - v, u).
                const int sourceX = em - 1 - v;
                for (int u = std::max(0, -pen); u < em && pen + u < width; ++u) {
                    if (upright[static_cast<std::size_t>(u) * em + sourceX])
                        row[pen + u] = ink;
                }
            }
            pen += em;
            continue;
        }
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
            m_entry->raster.Fill(slot->outline, bits, pitch, width, rows, pen, y + m_ascent, ink);
        pen += advance;
    }
}

} // namespace platform
