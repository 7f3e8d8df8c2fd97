/*
 * Fills, compares and serialises one drawing command. Several setters build on a simpler one: it
 * fills the shared fields, then the caller replaces the command number. DumpEX and ReadEX are the
 * two halves of a text round trip over the same keys, so a new field has to go into operator==,
 * DumpEX and ReadEX alike, or it is lost on reading or ignored in comparisons. The setters store
 * values as given; reading adjusts just the font's colours and weights.
 */
#include "parts/sprites/construction/ConstructionProcess.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/formatter/FormatString.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/construction/ConstructionKeys.h"

#include <algorithm>

namespace partsengine {

namespace {

// The weights are compared as plain floats, so a NaN weight would make a record differ even from
// itself. ReadEX keeps such weights out by passing them through UsableWeight.
bool SameFont(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b)
{
    return a.fontType == b.fontType && a.size == b.size && a.color == b.color && a.weight == b.weight &&
           a.edgeWeight == b.edgeWeight && a.edgeColor == b.edgeColor;
}

std::string QuotedLine(const char* key, const std::string& value)
{
    return std::string(key) + " = " + exfile::QuoteEXString(value);
}

// A font colour as the text reads it: each component kept in 0..255, the
// alpha opaque; black when the array is missing.
SColor ReadFontColor(const common::CEXTreeReader& tree, const char* key)
{
    const common::CEXArrayReader array(tree.GetArray(key));
    SColor color;
    // DumpEX writes three components for a font colour, so the alpha cannot come from the text and
    // is set here.
    color.Set(array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0), 255);
    return color;
}

// Unlike a font colour, this one keeps its numbers as they are: a red of 300 is read back as 300,
// and the limits are applied when the command draws.
SConstructionColor ReadColor(const common::CEXTreeReader& tree, const char* key)
{
    const common::CEXArrayReader array(tree.GetArray(key));
    return {array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0), array.GetInt(3, 0)};
}

} // namespace

// The program list compares its records with this operator, so a field left out here would make
// two programs that draw differently count as equal.
bool CConstructionProcess::operator==(const CConstructionProcess& other) const
{
    return command == other.command && interpolation == other.interpolation && source == other.source &&
           destination == other.destination && color1 == other.color1 && color2 == other.color2 &&
           blur == other.blur && characterSpacing == other.characterSpacing && lineSpacing == other.lineSpacing &&
           SameFont(font, other.font) && text == other.text && cgName == other.cgName && whole == other.whole;
}

void CConstructionProcess::SetPlace(int x, int y, int width, int height)
{
    destination.x = x;
    destination.y = y;
    destination.width = width;
    destination.height = height;
}

void CConstructionProcess::SetCreateCGSurface(const std::string& name)
{
    command = kCommandCreateFromCG;
    cgName = name;
}

// The alpha of color1 is left alone, since a plain fill does not use it. SetBlendFill,
// SetGradation and SetRectangle start from this setter.
void CConstructionProcess::SetFill(int x, int y, int width, int height, int red, int green, int blue)
{
    command = kCommandFill;
    SetPlace(x, y, width, height);
    color1.red = red;
    color1.green = green;
    color1.blue = blue;
}

void CConstructionProcess::SetBlendFill(int x, int y, int width, int height, int red, int green, int blue, int alpha)
{
    SetFill(x, y, width, height, red, green, blue);
    // This must follow SetFill, which has just stored its own command number. SetFillWithAlpha
    // goes one step further: the command passes through 3 and 4 and ends as 6.
    command = kCommandBlendFill;
    color1.alpha = alpha;
}

void CConstructionProcess::SetFillWithAlpha(int x, int y, int width, int height, int red, int green, int blue,
                                            int alpha)
{
    SetBlendFill(x, y, width, height, red, green, blue, alpha);
    command = kCommandFillWithAlpha;
}

void CConstructionProcess::SetWriteText(int x, int y, const std::string& text_,
                                        const textsurface::CTextSurfaceProperty& font_, int characterSpacing_,
                                        int lineSpacing_)
{
    // Text set this way gets the blending command. The other three text commands read the same
    // fields but have no setter, so their number has to be put in the command field directly or be
    // read from a record.
    command = kCommandTextBlend;
    destination.x = x;
    destination.y = y;
    text = text_;
    font = font_;
    characterSpacing = characterSpacing_;
    lineSpacing = lineSpacing_;
}

void CConstructionProcess::SetGradation(int x, int y, int width, int height, int red1, int green1, int blue1,
                                        int red2, int green2, int blue2)
{
    // The first colour goes into color1 through SetFill and the second into color2. Neither alpha
    // is touched, as a gradation does not save them.
    SetFill(x, y, width, height, red1, green1, blue1);
    command = kCommandGradation;
    color2.red = red2;
    color2.green = green2;
    color2.blue = blue2;
}

void CConstructionProcess::SetRectangle(int x, int y, int width, int height, int red, int green, int blue)
{
    SetFill(x, y, width, height, red, green, blue);
    command = kCommandRectangle;
}

void CConstructionProcess::SetCGPartCopy(const std::string& name, int x, int y, int width, int height, int sourceX,
                                         int sourceY, int sourceWidth, int sourceHeight, int interpolation_)
{
    // This is the unscaled copy, number 12. The source and destination sizes are both stored as
    // given, even when they differ.
    command = kCommandCGPartCopy;
    cgName = name;
    SetPlace(x, y, width, height);
    source = {sourceX, sourceY, sourceWidth, sourceHeight};
    interpolation = interpolation_;
}

void CConstructionProcess::SetLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int alpha)
{
    command = kCommandLine;
    destination.x = x1;
    destination.y = y1;
    // The end point is stored as a position, not as a length, and the width and height stay as
    // they were.
    destination.x2 = x2;
    destination.y2 = y2;
    color1 = {red, green, blue, alpha};
}

void CConstructionProcess::SetAlphaMapGradation(int x, int y, int width, int height, int alpha1, int alpha2)
{
    // The two alphas travel in the colour fields and the red, green and blue beside them stay
    // unused. The rows form is number 25, and SetAlphaMapGradation2 changes it to the columns
    // form, 26.
    command = kCommandAlphaGradationRows;
    SetPlace(x, y, width, height);
    color1.alpha = alpha1;
    color2.alpha = alpha2;
}

void CConstructionProcess::SetAlphaMapGradation2(int x, int y, int width, int height, int alpha1, int alpha2)
{
    SetAlphaMapGradation(x, y, width, height, alpha1, alpha2);
    command = kCommandAlphaGradationColumns;
}

// Writes all 18 lines whatever the command is, so unused fields survive the text too. The save
// image differs in this: it keeps just the values the command needs.
void CConstructionProcess::DumpEX(std::vector<std::string>& lines) const
{
    const auto colorLine = [](const char* key, const SConstructionColor& c) {
        return FormatString("%s = [%d, %d, %d, %d]", key, c.red, c.green, c.blue, c.alpha);
    };
    const auto fontColorLine = [](const char* key, const SColor& c) {
        return FormatString("%s = [%d, %d, %d]", key, c.r, c.g, c.b);
    };
    lines.push_back(FormatString("%s = %d", kKeyCommand, command));
    lines.push_back(FormatString("%s = %d", kKeyInterpolation, interpolation));
    lines.push_back(FormatString("%s = [%d, %d, %d, %d]", kKeySourceRect, source.x, source.y, source.width,
                                 source.height));
    // The far end stands between the place and the size, and ReadEX takes the six numbers by
    // position. A line from (10, 20) to (110, 20) on a fresh record gives [10, 20, 110, 20, 0, 0].
    lines.push_back(FormatString("%s = [%d, %d, %d, %d, %d, %d]", kKeyDestinationRect, destination.x, destination.y,
                                 destination.x2, destination.y2, destination.width, destination.height));
    lines.push_back(colorLine(kKeyColor1, color1));
    lines.push_back(colorLine(kKeyColor2, color2));
    lines.push_back(FormatString("%s = %d", kKeyCharacterSpacing, characterSpacing));
    lines.push_back(FormatString("%s = %d", kKeyLineSpacing, lineSpacing));
    lines.push_back(FormatString("%s = %d", kKeyFontType, font.fontType));
    lines.push_back(FormatString("%s = %d", kKeyFontSize, font.size));
    lines.push_back(fontColorLine(kKeyFontColor, font.color));
    lines.push_back(std::string(kKeyFontWeight) + " = " + exfile::FormatEXFloat(font.weight));
    lines.push_back(std::string(kKeyFontEdge) + " = " + exfile::FormatEXFloat(font.edgeWeight));
    lines.push_back(fontColorLine(kKeyFontEdgeColor, font.edgeColor));
    lines.push_back(QuotedLine(kKeyText, text));
    lines.push_back(QuotedLine(kKeyCGName, cgName));
    lines.push_back(FormatString("%s = %d", kKeyWhole, whole ? 1 : 0));
    lines.push_back(FormatString("%s = %d", kKeyBlur, blur));
}

void CConstructionProcess::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    // A missing command key gives 0, which is kCommandCreate, not the -1 of a fresh record. The
    // number is not checked here, so a record can hold one that is no command.
    command = tree.GetInt(kKeyCommand, 0);
    // The default here is 0, which leaves a cut-out unscaled, while a fresh record starts with 1.
    interpolation = tree.GetInt(kKeyInterpolation, 0);
    {
        const common::CEXArrayReader array(tree.GetArray(kKeySourceRect));
        source = {array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0), array.GetInt(3, 0)};
    }
    {
        const common::CEXArrayReader array(tree.GetArray(kKeyDestinationRect));
        destination = {array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0),
                       array.GetInt(3, 0), array.GetInt(4, 0), array.GetInt(5, 0)};
    }
    color1 = ReadColor(tree, kKeyColor1);
    color2 = ReadColor(tree, kKeyColor2);
    characterSpacing = tree.GetInt(kKeyCharacterSpacing, 0);
    lineSpacing = tree.GetInt(kKeyLineSpacing, 0);
    font.fontType = tree.GetInt(kKeyFontType, 0);
    font.size = tree.GetInt(kKeyFontSize, 0);
    font.color = ReadFontColor(tree, kKeyFontColor);
    // The text has no form for weights that are not finite: they read as 0.
    font.weight = textsurface::UsableWeight(tree.GetFloat(kKeyFontWeight, 0.0f));
    font.edgeWeight = textsurface::UsableWeight(tree.GetFloat(kKeyFontEdge, 0.0f));
    font.edgeColor = ReadFontColor(tree, kKeyFontEdgeColor);
    text = tree.GetString(kKeyText, "");
    cgName = tree.GetString(kKeyCGName, "");
    // DumpEX writes 1 or 0, and any number other than 1 reads as false.
    whole = tree.GetInt(kKeyWhole, 0) == 1;
    blur = tree.GetInt(kKeyBlur, 0);
}

} // namespace partsengine
