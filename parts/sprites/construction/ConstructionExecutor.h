#pragma once

#include "foundation/graphics/Surface.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/construction/ConstructionProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// Runs the commands of one program, in order, on a picture of its own.
// Failures are written to the developer log, except those of commands that
// find no picture yet.
class CConstructionExecutor {
public:
    CConstructionExecutor() = default;
    CConstructionExecutor(const CConstructionExecutor&) = delete;
    CConstructionExecutor& operator=(const CConstructionExecutor&) = delete;

    // Runs a command of 0 to 29; false when it failed.
    bool Run(const CConstructionProcess& process);
    // The picture with a reference for the caller (its holder let go), or
    // null when there is none.
    ISurface* TakePicture();

private:
    // How a cut-out or a glyph is put on the picture.
    enum class EPut { kBlend, kCopy, kBlendKeepAlpha, kCopyAlpha };

    bool HasPicture() const { return m_picture.GetSprite() != nullptr; }
    bool PictureHasAlpha() const;
    bool Put(EPut how, std::int64_t x, std::int64_t y, ISurface* source, std::int64_t w, std::int64_t h);

    bool CreateFromCG(const CConstructionProcess& p);
    bool FillAlpha(const CConstructionProcess& p);
    bool FillWithAlpha(const CConstructionProcess& p);
    bool Gradation(const CConstructionProcess& p);
    bool AlphaGradation(const CConstructionProcess& p, bool columns);
    bool Rectangle(const CConstructionProcess& p);
    bool Filter(const CConstructionProcess& p);
    bool Line(const CConstructionProcess& p);
    bool CGPart(const CConstructionProcess& p, EPut how, bool scaled, const char* head);
    bool CGBlend(const CConstructionProcess& p);
    bool Text(const CConstructionProcess& p, EPut how);
    // The whole picture for a record with the whole flag, else its own
    // rectangle.
    SConstructionRect FilterRect(const CConstructionProcess& p) const;
    // A CG by name, or by file for "<save>" names, into the holder.
    static bool LoadCG(CSpriteSurface& holder, const std::string& name);

    CSpriteSurface m_picture;
};

// The characters of a text in code page 932, one or two bytes each.
std::vector<std::string> SplitTextCharacters(const std::string& text);

// The size of a bar standing for count dashes in a row: count x (the width
// of one dash + spacing) - spacing, and a line's height.
struct SDashRun {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
SDashRun MeasureDashRun(std::int64_t count, const textsurface::CTextSurfaceProperty& font, int spacing);

} // namespace partsengine
