#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>
#include <vector>

class IEXTreeReader;

namespace partsengine {

// The command numbers of a construction program. Every other number is no
// command and is skipped.
enum EConstructionCommand {
    kCommandCreate = 0,
    kCommandCreateColorOnly = 1,
    kCommandCreateFromCG = 2,
    kCommandFill = 3,
    kCommandBlendFill = 4,
    kCommandFillAlpha = 5,
    kCommandFillWithAlpha = 6,
    kCommandTextBlend = 7,
    kCommandTextCopy = 8,
    kCommandGradation = 9,
    kCommandRectangle = 10,
    kCommandCGPartBlend = 11,
    kCommandCGPartCopy = 12,
    kCommandCGPartScaledBlend = 13,
    kCommandCGPartScaledCopy = 14,
    kCommandGreyscale = 15,
    kCommandAddColor = 16,
    kCommandMultiplyColor = 17,
    kCommandLine = 18,
    kCommandCGPartAlphaBlend = 19,
    kCommandCGPartScaledAlphaBlend = 20,
    kCommandCGPartAlphaPaint = 21,
    kCommandCGPartScaledAlphaPaint = 22,
    kCommandTextAlphaBlend = 23,
    kCommandTextAlphaPaint = 24,
    kCommandAlphaGradationRows = 25,
    kCommandAlphaGradationColumns = 26,
    kCommandBlurX = 27,
    kCommandBlurY = 28,
    kCommandCGBlend = 29,
};

inline bool IsConstructionCommand(int command) { return command >= kCommandCreate && command <= kCommandCGBlend; }

struct SConstructionRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SConstructionRect&) const = default;
};

// Where a command draws: the place, the far end of a line, and the size.
struct SConstructionDestination {
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SConstructionDestination&) const = default;
};

// Values as recorded: the commands clamp them when they draw.
struct SConstructionColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    bool operator==(const SConstructionColor&) const = default;
};

// One drawing command of a construction program and every value any
// command reads; each command uses only some of them.
class CConstructionProcess {
public:
    CConstructionProcess() = default;
    virtual ~CConstructionProcess() = default;
    CConstructionProcess(const CConstructionProcess&) = default;
    CConstructionProcess& operator=(const CConstructionProcess&) = default;

    // Every field, the font's field by field (its weights as floats).
    bool operator==(const CConstructionProcess& other) const;

    // Each setter sets the command and its own fields and leaves the rest.
    void SetCreateCGSurface(const std::string& name);
    void SetFill(int x, int y, int width, int height, int red, int green, int blue);
    void SetBlendFill(int x, int y, int width, int height, int red, int green, int blue, int alpha);
    void SetFillWithAlpha(int x, int y, int width, int height, int red, int green, int blue, int alpha);
    void SetWriteText(int x, int y, const std::string& text, const textsurface::CTextSurfaceProperty& font,
                      int characterSpacing, int lineSpacing);
    void SetGradation(int x, int y, int width, int height, int red1, int green1, int blue1, int red2, int green2,
                      int blue2);
    void SetRectangle(int x, int y, int width, int height, int red, int green, int blue);
    void SetCGPartCopy(const std::string& name, int x, int y, int width, int height, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, int interpolation);
    void SetLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int alpha);
    void SetAlphaMapGradation(int x, int y, int width, int height, int alpha1, int alpha2);
    void SetAlphaMapGradation2(int x, int y, int width, int height, int alpha1, int alpha2);

    // The destination's place and size; the line's far end stays.
    void SetPlace(int x, int y, int width, int height);

    // Appends the record as EX text lines ("key = value", no line end).
    void DumpEX(std::vector<std::string>& lines) const;
    // Overwrites every field from the keys DumpEX writes; a missing key
    // reads as 0 or empty.
    void ReadEX(IEXTreeReader* node);

    int command = -1;
    // 1 nearest-pixel, 2 bilinear; any other value leaves a cut-out unscaled.
    int interpolation = 1;
    SConstructionRect source;
    SConstructionDestination destination;
    SConstructionColor color1;
    SConstructionColor color2;
    int blur = 0;
    int characterSpacing = 0;
    int lineSpacing = 0;
    textsurface::CTextSurfaceProperty font;
    std::string text;
    // A name beginning with "<save>" names a file in the save folder.
    std::string cgName;
    // The filters and blurs work on the whole picture.
    bool whole = false;
};

} // namespace partsengine
