#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace benchsupport {

// The file of the IPA Gothic face that fontconfig finds, for FreeType
// references; empty when there is none.
inline std::string GothicFile()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// That face opened with FreeType (face is null when it cannot be), closed
// with its library at the end.
struct SGothicFace {
    SGothicFace()
    {
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, GothicFile().c_str(), 0, &face) != 0)
            face = nullptr;
    }
    ~SGothicFace()
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    SGothicFace(const SGothicFace&) = delete;
    SGothicFace& operator=(const SGothicFace&) = delete;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

} // namespace benchsupport
