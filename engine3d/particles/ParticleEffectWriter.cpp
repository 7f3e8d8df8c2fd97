// The writer of the effect text: one fixed layout, "\r\n" line ends, tabs,
// numbers as "%d" and "%f". It refuses what its reader could not read back
// (an enumeration outside its list, a float that is not finite, a quoted
// text that would not end at its closing quote), so that a saved effect
// always loads again.
#include "engine3d/particles/EffectEnums.h"
#include "engine3d/particles/EffectTexts.h"
#include "engine3d/particles/EffectTokenReader.h"
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/formatter/FormatString.h"
#include "platform/ShiftJIS.h"

#include <cmath>
#include <span>

namespace sealengine {

namespace {

namespace t = effecttexts;
namespace e = effectenums;
using Object = CParticleEffectObject;

// A text the reader takes back whole between two quotes: no quote of its
// own, no lead byte swallowing the closing one, and short enough for the
// reader's token buffer.
bool IsQuotable(const std::string& text)
{
    // The longest text that passes is one byte shorter than the buffer; a text of exactly
    // kTokenBufferSize bytes is refused.
    if (text.size() >= CEffectTokenReader::kTokenBufferSize)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"')
            return false;
        // Both bytes of a two-byte character are stepped over together, so the second one is never
        // tested as a quote or as a lead byte. The bytes 0x83 0x83 are one character and pass,
        // while a lone 0x83 at the end fails, because the closing quote written after it would be
        // read as its second byte.
        if (IsShiftJISLeadByte(c)) {
            if (i + 1 >= text.size())
                return false;
            ++i;
        }
    }
    return true;
}

// Appends formatted pieces to a string it borrows, which must outlive it. A value that cannot be
// written does not stop the output: it lowers m_ok, the text goes on in its usual layout, and
// WriteObject asks Ok() once at the end. Raw makes no check itself, so whatever goes through it
// must have been checked before or come from Float or Word.
class CEffectTextWriter {
public:
    explicit CEffectTextWriter(std::string& out) : m_out(out) {}

    bool Ok() const { return m_ok; }

    void Raw(const std::string& text) { m_out += text; }

    // Returns the text instead of appending it, so that several numbers can be joined into one
    // line. "%f" keeps six decimals: 1.5 becomes "1.500000", and 0.0000001 becomes "0.000000", so
    // such small values do not survive a save.
    std::string Float(float value)
    {
        if (!std::isfinite(value))
            m_ok = false;
        return FormatString("%f", value);
    }

    // The word of an enumeration value; empty and failing outside its list.
    const char* Word(std::span<const char* const> words, std::int32_t value)
    {
        const char* word = e::WordOf(words, value);
        if (!word) {
            // WordOf gives null for a value outside the list. The empty text stands in for it
            // because callers pass the result on to "%s" or join it to a string, and neither may
            // get a null pointer.
            m_ok = false;
            return "";
        }
        return word;
    }

    // "\t%s = %d\r\n\r\n"
    void Int(const char* keyword, std::int32_t value) { Raw(FormatString("\t%s = %d\r\n\r\n", keyword, value)); }
    void Flag(const char* keyword, bool value) { Int(keyword, value ? 1 : 0); }
    // "\t%s = %f\r\n\r\n"
    void FloatLine(const char* keyword, float value) { Raw(FormatString("\t%s = ", keyword) + Float(value) + "\r\n\r\n"); }
    // "\t%s = %f, %f\r\n\r\n"
    void Range(const char* keyword, const FloatRange& range)
    {
        Raw(FormatString("\t%s = ", keyword) + Float(range.value) + ", " + Float(range.range) + "\r\n\r\n");
    }
    // "\t%s = %f, %f, %f, %f\r\n\r\n"
    void Curve(const char* keyword, const math3d::SFloat4& v)
    {
        Raw(FormatString("\t%s = ", keyword) + Float(v.x) + ", " + Float(v.y) + ", " + Float(v.z) + ", " + Float(v.w) +
            "\r\n\r\n");
    }
    // "\t%s = \"...\"\r\n"; the text must read back as one quoted token.
    void Quoted(const char* keyword, const std::string& text)
    {
        // The line is appended even when the text is refused; the lowered m_ok is what makes the
        // save fail.
        if (!IsQuotable(text))
            m_ok = false;
        Raw(FormatString("\t%s = \"", keyword) + text + "\"\r\n");
    }
    // "\t%s =\r\n\t\t%s\r\n\r\n"
    void Enum(const char* keyword, std::span<const char* const> words, std::int32_t value)
    {
        Raw(FormatString("\t%s =\r\n\t\t%s\r\n\r\n", keyword, Word(words, value)));
    }

    // "\t%s =\r\n", the keys joined by ",\r\n", then "\r\n\r\n".
    template <class TKey, class Format>
    void KeyList(const char* keyword, const std::vector<TKey>& keys, Format format)
    {
        // An empty list would leave the keyword with no key after it, so callers keep empty lists
        // away: FloatKeys and ColourKeys return first, and WriteObject tests the rotation keys and
        // replaces an empty position list.
        Raw(FormatString("\t%s =\r\n", keyword));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The separator goes before every key but the first, so none trails after the last
            // one.
            if (i != 0)
                Raw(",\r\n");
            Raw(format(keys[i]));
        }
        Raw("\r\n\r\n");
    }

    void FloatKeys(const char* keyword, const std::vector<SFloatKey>& keys)
    {
        // A curve without keys leaves its keyword out of the text altogether.
        if (keys.empty())
            return;
        // The formatter captures the writer so that a bad value or interpolation inside a key
        // still lowers m_ok. A key at frame 10 with value 1.5 gives "{ 10, 1.500000, " followed by
        // its interpolation word and " }".
        KeyList(keyword, keys, [this](const SFloatKey& key) {
            return FormatString("\t\t{ %d, ", key.frame) + Float(key.value) + ", " +
                   Word(e::kInterpolations, key.interpolation) + " }";
        });
    }

    // Colours without their alpha.
    void ColourKeys(const char* keyword, const std::vector<SColorKey>& keys)
    {
        if (keys.empty())
            return;
        KeyList(keyword, keys, [this](const SColorKey& key) {
            return FormatString("\t\t{ %d, ", key.frame) + Float(key.value.x) + ", " + Float(key.value.y) + ", " +
                   Float(key.value.z) + ", " + Word(e::kInterpolations, key.interpolation) + " }";
        });
    }

private:
    std::string& m_out;
    // Goes from true to false and is never raised again, so one bad value anywhere in an object
    // fails that object.
    bool m_ok = true;
};

// Appends one object's block to out. It returns false at once for a bad name or frame reference,
// and otherwise reports at the end whether any value failed. After a false result out may hold
// part of a block, so the caller must discard it.
bool WriteObject(const Object& o, std::string& out)
{
    // The name is tested here because it is written through Raw, which does not look for quotes or
    // over-long texts.
    if (!IsQuotable(o.name))
        return false;
    CEffectTextWriter w(out);
    w.Raw(std::string(t::kTopObject) + " \"" + o.name + "\" = {\r\n");

    w.Int(t::kUID, o.uid);
    w.Enum(t::kKind, e::kKinds, o.kind);
    w.Enum(t::kMoveType, e::kMoveTypes, o.moveType);
    w.Enum(t::kSpawnPositionType, e::kSpawnPositionTypes, o.spawnPositionType);
    w.FloatLine(t::kSpawnDistance, o.spawnDistance);
    w.FloatLine(t::kSpawnDistance1, o.spawnDistance1);
    w.FloatLine(t::kSpawnDistance2, o.spawnDistance2);
    w.Enum(t::kSpawnRandomType, e::kSpawnRandomTypes, o.spawnRandomType);

    // An empty path is written as one key at the origin.
    static const std::vector<SPositionKey> kOrigin(1);
    // Both sides of the choice are const vectors, so the object's keys are used in place and not
    // copied.
    w.KeyList(t::kPositionList, o.positionKeys.empty() ? kOrigin : o.positionKeys, [&w](const SPositionKey& key) {
        return FormatString("\t\t{ %d, ", key.frame) + w.Float(key.x) + ", " + w.Float(key.y) + ", " + w.Float(key.z) +
               ", " + w.Word(e::kInterpolations, key.interpolation) + ", " + w.Float(key.revolutionRadius) + ", " +
               w.Float(key.revolutionAngle) + " }";
    });
    w.FloatKeys(t::kSizeList, o.sizeKeys);
    w.FloatKeys(t::kSizeXList, o.sizeXKeys);
    w.FloatKeys(t::kSizeYList, o.sizeYKeys);
    w.FloatKeys(t::kSizeZList, o.sizeZKeys);
    // KeyList writes its keyword even for an empty list, so the test that FloatKeys makes for
    // itself has to be made here.
    if (!o.rotationKeys.empty()) {
        w.KeyList(t::kRotationList, o.rotationKeys, [&w](const SRotationKey& key) {
            return FormatString("\t\t{ %d, ", key.frame) + w.Float(key.x) + ", " + w.Float(key.y) + ", " +
                   w.Float(key.z) + ", " + w.Word(e::kInterpolations, key.interpolation) + " }";
        });
    }
    w.FloatKeys(t::kAlphaList, o.alphaKeys);
    w.ColourKeys(t::kMultiplyColourList, o.multiplyColourKeys);
    w.ColourKeys(t::kAddColourList, o.addColourKeys);
    w.ColourKeys(t::kParticleMultiplyColourList, o.particleMultiplyColourKeys);
    w.ColourKeys(t::kParticleAddColourList, o.particleAddColourKeys);

    w.Range(t::kStartSize, o.startSize);
    w.Range(t::kEndSize, o.endSize);
    w.Range(t::kStartSizeX, o.startSizeX);
    w.Range(t::kEndSizeX, o.endSizeX);
    w.Range(t::kStartSizeY, o.startSizeY);
    w.Range(t::kEndSizeY, o.endSizeY);
    w.Range(t::kStartSizeZ, o.startSizeZ);
    w.Range(t::kEndSizeZ, o.endSizeZ);
    w.Range(t::kOffsetX, o.offsetX);
    w.Range(t::kOffsetY, o.offsetY);
    w.Range(t::kOffsetZ, o.offsetZ);
    // The end sizes above are written whether or not their flags are set, so switching one off
    // does not lose its values in a save.
    w.Flag(t::kEndSizeEnabled, o.endSizeEnabled);
    w.Flag(t::kEndSizeXEnabled, o.endSizeXEnabled);
    w.Flag(t::kEndSizeYEnabled, o.endSizeYEnabled);
    w.Flag(t::kEndSizeZEnabled, o.endSizeZEnabled);

    // An empty text is allowed and is written as two quotes with nothing between them.
    w.Quoted(t::kTexture, o.texture);
    w.Enum(t::kBlendType, e::kBlendTypes, o.blendType);
    w.Flag(t::kDrawShadow, o.drawShadow);
    w.Flag(t::kCastShadow, o.castShadow);
    w.FloatLine(t::kTextureAnimationFrame, o.textureAnimationFrame);
    w.Quoted(t::kPolygon, o.polygon);
    w.Quoted(t::kMotion, o.motion);
    w.Quoted(t::kReferenceBone, o.referenceBone);
    w.Quoted(t::kReferenceEmitter, o.referenceEmitter);

    w.Raw(FormatString("\t%s =\r\n", t::kFrameReference));
    // Just these two kinds of reference have a written form, and only the target one carries an
    // index: target 2 ends in "[2]". Any other value ends the function here instead of lowering
    // m_ok.
    if (o.frameReference == kFrameOfEffect)
        w.Raw(FormatString("\t\t%s\r\n", t::kFrameReferenceEffect));
    else if (o.frameReference == kFrameOfTarget)
        w.Raw(FormatString("\t\t%s[%d]\r\n", t::kFrameReferenceTarget, o.frameReferenceTarget));
    else
        return false;
    w.Raw("\r\n");

    w.Int(t::kCount, o.count);
    w.Range(t::kAlphaFadeIn, o.alphaFadeIn);
    w.Range(t::kAlphaFadeOut, o.alphaFadeOut);
    // The life is a pair of integers, so it is written directly; Range would print both numbers as
    // floats.
    w.Raw(FormatString("\t%s = %d, %d\r\n\r\n", t::kLife, o.life.value, o.life.range));
    w.Range(t::kSpeed, o.speed);
    w.Range(t::kAcceleration, o.acceleration);
    w.Range(t::kMoveDistance, o.moveDistance);
    w.Range(t::kMoveCurve, o.moveCurve);
    w.Curve(t::kMoveCurveControls, o.moveCurveControls);
    w.Flag(t::kFreeFall, o.freeFall);
    w.FloatLine(t::kMass, o.mass);
    w.FloatLine(t::kAirResistance, o.airResistance);

    w.Range(t::kStartRotationX, o.startRotationX);
    w.Range(t::kEndRotationX, o.endRotationX);
    w.Range(t::kStartRotationY, o.startRotationY);
    w.Range(t::kEndRotationY, o.endRotationY);
    w.Range(t::kStartRotationZ, o.startRotationZ);
    w.Range(t::kEndRotationZ, o.endRotationZ);
    w.Flag(t::kEndRotationXEnabled, o.endRotationXEnabled);
    w.Flag(t::kEndRotationYEnabled, o.endRotationYEnabled);
    w.Flag(t::kEndRotationZEnabled, o.endRotationZEnabled);
    w.Curve(t::kRotationCurveX, o.rotationCurveX);
    w.Curve(t::kRotationCurveY, o.rotationCurveY);
    w.Curve(t::kRotationCurveZ, o.rotationCurveZ);

    // This word stands between quotes, unlike those written by Enum. A value outside the list
    // yields an empty text, which Quoted accepts, but Word has already lowered m_ok, so the
    // failure is kept.
    w.Quoted(t::kGoalType, w.Word(e::kGoalTypes, o.goalType));
    w.Quoted(t::kGoalEmitterName, o.goalEmitterName);
    w.FloatLine(t::kGoalInfluence, o.goalInfluence);

    // Ends in a single line end where Enum would add a blank line, so it is put together by hand
    // to keep the layout.
    w.Raw(FormatString("\t%s =\r\n\t\t%s\r\n", t::kAttitudeType, w.Word(e::kAttitudeTypes, o.attitudeType)));
    w.Quoted(t::kTargetName, o.targetName);
    // Written as a plain number, with no word list to check it against.
    w.Raw(FormatString("\t%s =\r\n\t\t%d\r\n", t::kEmitterLinkType, o.emitterLinkType));

    w.Raw(FormatString("\t%s =\r\n\t\t%s\r\n", t::kDirectionType, w.Word(e::kDirectionTypes, o.directionType)));
    w.Raw(FormatString("\t%s =\r\n\t\t", t::kDirection) + w.Float(o.direction.x) + ", " + w.Float(o.direction.y) +
          ", " + w.Float(o.direction.z) + "\r\n");
    w.FloatLine(t::kDirectionAngle, o.directionAngle);
    w.FloatLine(t::kDirectionAngleZScale, o.directionAngleZScale);

    w.Raw(FormatString("\t%s =\r\n", t::kDamage));
    for (std::size_t i = 0; i < o.damage.size(); ++i) {
        // The numbers are joined like the keys of KeyList, but the list closes with one line end
        // instead of two.
        if (i != 0)
            w.Raw(",\r\n");
        w.Raw(FormatString("\t\t%d", o.damage[i]));
    }
    w.Raw("\r\n");

    w.Flag(t::kSoftFogEdge, o.softFogEdge);
    w.Int(t::kLoopCopyCount, o.loopCopyCount);
    w.Flag(t::kDetachAfterSpawn, o.detachAfterSpawn);
    w.Int(t::kRandomSeed, o.randomSeed);
    w.Flag(t::kVisible, o.visible);
    w.Int(t::kParentFolderUID, o.parentFolderUID);
    w.Raw("}\r\n\r\n");
    // Gathers the failures of all the lines above, which were written without testing each one.
    return w.Ok();
}

} // namespace

// Builds the whole text in a local string and touches out only on success, so after a failure the
// caller's buffer still holds what it held before.
bool CParticleEffect::WriteText(std::vector<std::uint8_t>& out) const
{
    std::string text;
    // -1 stands for no loop frame and leaves the line out; a loop frame of 0 is a real value and
    // is written.
    if (m_loopStartFrame != -1)
        text += FormatString("\t%s = %d\r\n\r\n", t::kTopLoopStart, m_loopStartFrame);
    if (m_loopEndFrame != -1)
        text += FormatString("\t%s = %d\r\n\r\n", t::kTopLoopEnd, m_loopEndFrame);
    for (const CParticleEffectObject& object : m_objects) {
        // One object that cannot be written fails the whole effect; no text with some objects
        // missing is handed out.
        if (!WriteObject(object, text))
            return false;
    }
    // Replaces the earlier contents of out and adds no terminating zero.
    out.assign(text.begin(), text.end());
    return true;
}

} // namespace sealengine
