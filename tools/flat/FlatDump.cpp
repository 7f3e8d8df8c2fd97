/*
 * Renders a loaded Flat as text, section by section in a fixed order from the header to the
 * information text. DumpFlat asks the Flat for its lists of names and looks the entries up by
 * them, appending to one string that DumpTimeLine extends as well. Emitter and key fields are
 * printed through the shared field tables, so a field added there appears here without further
 * code. Nothing is sorted here: the order within a section is the one the Flat gives.
 */
#include "tools/flat/FlatDump.h"

#include "parts/flat/FlatData.h"
#include "tools/flat/FlatFieldTable.h"

#include <cstdio>

namespace flattool {

namespace {

using partsengine::CFlatKeyDataGraphic;

// The quotes make an empty name or a space at its end visible. The text between them is not
// escaped.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Nine significant digits are enough to tell any two floats apart, so differing values print
// differently. The price is a text such as 0.100000001 for 0.1f. The longest result, with sign and
// exponent, fits well within 32 characters.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// The fields of a key that differ from a new key's; "default" for none.
std::string KeyText(const CFlatKeyDataGraphic& key)
{
    static const CFlatKeyDataGraphic kDefault;
    std::string text;
    for (const SField<CFlatKeyDataGraphic>& field : GraphicKeyFields()) {
        // The formatted texts are compared, not the values, so that one test serves fields of
        // different kinds. A difference that Format does not show is not listed.
        const std::string value = field.Format(key);
        if (value != field.Format(kDefault))
            text += (text.empty() ? "" : " ") + std::string(field.name) + "=" + value;
    }
    return text.empty() ? "default" : text;
}

// Appends to out and returns nothing. The name is passed in because the main time line is printed
// under a name the caller chooses.
void DumpTimeLine(std::string& out, const std::string& name, const partsengine::CFlatTimeLineData& timeLine)
{
    out += "time line " + Quoted(name) + ": end frame " + std::to_string(timeLine.GetEndFrame()) + "\n";
    for (const auto& layer : timeLine.GetLayers()) {
        out += "  layer " + Quoted(layer->GetName()) + " kind " + std::to_string(layer->GetKind()) + " item " +
               Quoted(layer->GetItemName()) + " frames " + std::to_string(layer->GetFirstFrame()) + " + " +
               std::to_string(layer->GetFrameCount()) + "\n";
        // Frames are visited by number from the layer's first: a layer shown as 3 + 2 covers
        // frames 3 and 4. The kind is not tested, since a frame without graphic keys prints
        // nothing, and a frame with several prints one line for each.
        for (std::int32_t i = 0; i < layer->GetFrameCount(); ++i) {
            const std::int32_t frame = layer->GetFirstFrame() + i;
            const auto keys = layer->GetGraphicKeys(frame);
            if (keys.empty())
                continue;
            for (const CFlatKeyDataGraphic& key : keys)
                out += "    frame " + std::to_string(frame) + ": " + KeyText(key) + "\n";
        }
        // Sound keys are shown by their frame alone; what else an entry holds is left out.
        for (const auto& entry : layer->GetSoundKeys())
            out += "    sound at " + std::to_string(entry.first) + "\n";
        for (const auto& [frame, key] : layer->GetScriptKeys())
            out += "    script at " + std::to_string(frame) + ": jump " + std::to_string(key.jumpFrame) + " stop " +
                   (key.stop ? "1" : "0") + " text " + Quoted(key.text) + "\n";
    }
}

} // namespace

std::string DumpFlat(partsengine::CFlatData& flat)
{
    std::string out = "header: version " + std::to_string(flat.GetVersion()) + ", " +
                      std::to_string(flat.GetFramesPerSecond()) + " fps, view " +
                      std::to_string(flat.GetViewWidth()) + " x " + std::to_string(flat.GetViewHeight()) +
                      ", camera " + Number(flat.GetCameraDistance()) + " m, view width " +
                      Number(flat.GetViewWidthInMetres()) + " m, part " + std::to_string(flat.GetPartWidth()) +
                      " x " + std::to_string(flat.GetPartHeight()) + ", scrambled " +
                      (flat.IsScrambled() ? "1" : "0") + "\n";
    for (const std::string& name : flat.GetTextureNames()) {
        // The lookups here and below are used without a null test, on the ground that the names
        // come from the same Flat's own lists.
        ICGSurface* texture = flat.GetTexture(name);
        out += "texture " + Quoted(name) + ": " + std::to_string(texture->GetWidth()) + " x " +
               std::to_string(texture->GetHeight()) + ", alpha " + (texture->HasAlpha() ? "1" : "0") + ", mipmap " +
               (flat.IsMipmapped(texture) ? "1" : "0") + "\n";
    }
    for (const std::string& name : flat.GetAtlasNames()) {
        common::CRect rect;
        flat.GetAtlasRect(name, rect);
        // Asked with the name of a piece, GetTexture supplies the picture whose full size ends the
        // line, beside the piece's own rectangle.
        ICGSurface* picture = flat.GetTexture(name);
        out += "atlas piece " + Quoted(name) + ": " + std::to_string(rect.pos.x) + " " + std::to_string(rect.pos.y) +
               " " + std::to_string(rect.size.cx) + " " + std::to_string(rect.size.cy) + " of a " +
               std::to_string(picture->GetWidth()) + " x " + std::to_string(picture->GetHeight()) + " picture\n";
    }
    std::vector<std::string> sounds;
    flat.GetSoundNameList(sounds);
    for (const std::string& name : sounds)
        out += "sound " + Quoted(name) + ": " + std::to_string(flat.GetSound(name)->GetSize()) + " bytes\n";
    for (const std::string& name : flat.GetStopMotionNames()) {
        const partsengine::CFlatStopMotionData* motion = flat.GetStopMotion(name);
        out += "stop motion " + Quoted(name) + ": cg " + Quoted(motion->GetCGName()) + ", " +
               std::to_string(motion->GetFramesPerPicture()) + " frames a picture, play mode " +
               std::to_string(motion->GetPlayMode()) + "\n";
    }
    for (const std::string& name : flat.GetEmitterNames()) {
        const partsengine::SFlatEmitterValues& emitter = *flat.GetEmitter(name);
        out += "emitter " + Quoted(name) + ":\n";
        // Unlike keys, emitters list their fields in full, including those that still have their
        // starting value.
        for (const SField<partsengine::SFlatEmitterValues>& field : EmitterFields())
            out += "  " + std::string(field.name) + " = " + field.Format(emitter) + "\n";
    }
    // The main time line is optional and is held apart from the named ones, so it gets its own
    // test and comes first.
    if (flat.GetMainTimeLine())
        DumpTimeLine(out, "Main", *flat.GetMainTimeLine());
    for (const std::string& name : flat.GetTimeLineNames())
        DumpTimeLine(out, name, *flat.GetTimeLine(name));
    // The information text goes last and unchanged, and no line break is added after it.
    out += "information:\n" + flat.GetInformation();
    return out;
}

} // namespace flattool
