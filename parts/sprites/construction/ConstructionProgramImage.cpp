// A construction program in a save image: each record as its command and
// only the values that command uses.
#include "parts/sprites/construction/ConstructionSprite.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cstdint>

namespace partsengine {

namespace {

// Calls the visitor on each saved value of the record's command, in the
// order of the image. Process is const for writing.
template <class Process, class Visitor>
void VisitSavedValues(Process& p, Visitor& v)
{
    // One walk serves both directions: the writer passes a const record and the reader fills a
    // mutable one through the same references. The cases are therefore the image format itself,
    // and changing the order or choice of values in one changes how existing images are read.
    auto& d = p.destination;
    auto& c1 = p.color1;
    auto& c2 = p.color2;
    // The comma operator runs its operands from left to right, so x is handled first and height
    // last.
    const auto rect = [&] { v(d.x), v(d.y), v(d.width), v(d.height); };
    const auto rgb1 = [&] { v(c1.red), v(c1.green), v(c1.blue); };
    switch (p.command) {
    case kCommandCreate:
    case kCommandCreateColorOnly: v(d.width), v(d.height); break;
    case kCommandCreateFromCG: v(p.cgName); break;
    case kCommandFill:
    case kCommandRectangle: rect(), rgb1(); break;
    case kCommandBlendFill:
    case kCommandFillWithAlpha: rect(), rgb1(), v(c1.alpha); break;
    case kCommandFillAlpha: rect(), v(c1.alpha); break;
    case kCommandTextBlend:
    case kCommandTextCopy:
    case kCommandTextAlphaBlend:
    case kCommandTextAlphaPaint:
        // The font's two alphas are not saved; ReadConstructionProgram sets them to 255
        // afterwards.
        v(d.x), v(d.y), v(p.text), v(p.font.fontType), v(p.font.size);
        v(p.font.color.r), v(p.font.color.g), v(p.font.color.b), v(p.font.weight);
        v(p.font.edgeColor.r), v(p.font.edgeColor.g), v(p.font.edgeColor.b), v(p.font.edgeWeight);
        v(p.characterSpacing), v(p.lineSpacing);
        break;
    case kCommandGradation: rect(), rgb1(), v(c2.red), v(c2.green), v(c2.blue); break;
    case kCommandCGPartBlend:
    case kCommandCGPartCopy:
    case kCommandCGPartScaledBlend:
    case kCommandCGPartScaledCopy:
    case kCommandCGPartAlphaBlend:
    case kCommandCGPartScaledAlphaBlend:
    case kCommandCGPartAlphaPaint:
    case kCommandCGPartScaledAlphaPaint:
        // The source rectangle comes before the destination, and the interpolation is stored for
        // the unscaled commands as well, so all eight share one layout.
        v(p.cgName), v(p.source.x), v(p.source.y), v(p.source.width), v(p.source.height);
        rect(), v(p.interpolation);
        break;
    case kCommandGreyscale: rect(), v(p.whole); break;
    case kCommandAddColor:
    case kCommandMultiplyColor: rect(), rgb1(), v(p.whole); break;
    case kCommandLine: v(d.x), v(d.y), v(d.x2), v(d.y2), rgb1(), v(c1.alpha); break;
    case kCommandAlphaGradationRows:
    case kCommandAlphaGradationColumns: rect(), v(c1.alpha), v(c2.alpha); break;
    case kCommandBlurX:
    case kCommandBlurY: rect(), v(p.blur), v(p.whole); break;
    case kCommandCGBlend: v(p.cgName), v(d.x), v(d.y); break;
    // A number that is no command has no values in the image. The reader skips such a record's
    // values too, which keeps both sides in step.
    default: break;
    }
}

// The field's type picks the overload and with it the stored form, so changing the type of a saved
// field changes the format.
struct SValueWriter {
    fileimage::CFileImageMaker& maker;
    void operator()(std::int32_t value) { maker.WriteInt32(value); }
    void operator()(float value) { maker.WriteFloat(value); }
    void operator()(bool value) { maker.WriteBool(value); }
    void operator()(const std::string& value) { maker.WriteString(value); }
};

// Reads each value while the image lasts; ok turns false at the first
// short read and nothing more is read.
struct SValueReader {
    fileimage::CFileImageAnalyser& reader;
    bool ok = true;
    void operator()(std::int32_t& value) { ok = ok && reader.ReadInt32(value); }
    void operator()(float& value) { ok = ok && reader.ReadFloat(value); }
    void operator()(bool& value) { ok = ok && reader.ReadBool(value); }
    void operator()(std::string& value) { ok = ok && reader.ReadCString(value); }
};

} // namespace

void WriteConstructionProgram(fileimage::CFileImageMaker& maker, const CConstructionProcessList& program)
{
    maker.WriteInt32(program.GetCount());
    SValueWriter writer{maker};
    for (const CConstructionProcess& process : program.GetAll()) {
        // A blend fill, for example, is stored as 4 followed by eight integers: x, y, width,
        // height, red, green, blue and alpha.
        maker.WriteInt32(process.command);
        VisitSavedValues(process, writer);
    }
}

bool ReadConstructionProgram(fileimage::CFileImageAnalyser& reader, CConstructionProcessList& program)
{
    // The old records go before anything is read, so after a failure the program holds just the
    // records read up to that point.
    program.Clear();
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    SValueReader values{reader};
    // A count of zero or less gives an empty program and success. A count larger than the image
    // holds ends at the first short read.
    for (std::int32_t i = 0; i < count; ++i) {
        CConstructionProcess process;
        std::int32_t command = 0;
        if (!reader.ReadInt32(command))
            return false;
        // A record with an unknown number is still added, with the default command -1, so the
        // count and the positions of the later records stay the same.
        if (IsConstructionCommand(command)) {
            process.command = command;
            VisitSavedValues(process, values);
            if (!values.ok)
                return false;
            process.font.color.a = 255;
            process.font.edgeColor.a = 255;
        }
        program.Add(process);
    }
    return true;
}

} // namespace partsengine
