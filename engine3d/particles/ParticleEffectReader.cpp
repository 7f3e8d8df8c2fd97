// The reader of the effect text: top items, then each object's keywords
// through one table from keyword to the form its value takes.
#include "engine3d/core/ErrorReport.h"
#include "engine3d/particles/EffectEnums.h"
#include "engine3d/particles/EffectTexts.h"
#include "engine3d/particles/EffectTokenReader.h"
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/formatter/FormatString.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace sealengine {

namespace {

using Object = CParticleEffectObject;
using Reader = CEffectTokenReader;
using Form = std::function<bool(Reader&, Object&)>;
using Words = std::span<const char* const>;
namespace t = effecttexts;

// The forms of a keyword's value; each reads from the "=" on.

template <class T>
Form Int(T Object::*field)
{
    // The member pointer is bound when the table is built and applied to whichever object is being
    // read, so one form serves every object. The field is touched only after the "=" has matched.
    return [field](Reader& r, Object& o) { return r.ExpectToken("=") && r.ReadInt(o.*field); };
}

// A flag is written as an integer and any value but 0 turns it on, so 1 and -1 both give true.
// Reading into a local leaves the field at its default when the number is missing.
Form Flag(bool Object::*field)
{
    return [field](Reader& r, Object& o) {
        std::int32_t value = 0;
        if (!r.ExpectToken("=") || !r.ReadInt(value))
            return false;
        o.*field = value != 0;
        return true;
    };
}

Form Float(float Object::*field)
{
    return [field](Reader& r, Object& o) { return r.ExpectToken("=") && r.ReadFloat(o.*field); };
}

// Reads a value with an optional spread: "= 5" gives (5, 0) and "= 5, 2" gives (5, 2). The range
// is replaced as a whole and only on success, so a spread left out of the text becomes 0 rather
// than keeping the old one.
template <class T, class Read>
bool ReadRange(Reader& r, CParamWithRandRange<T>& range, Read read)
{
    T value{};
    T spread{};
    if (!r.ExpectToken("=") || !read(value))
        return false;
    // No comma means the range ends here. This relies on MatchToken leaving a token that does not
    // match in place, because that token is the next keyword for ReadObject's loop.
    if (r.MatchToken(",") && !read(spread))
        return false;
    range = CParamWithRandRange<T>(value, spread);
    return true;
}

Form FloatRangeOf(FloatRange Object::*field)
{
    // The inner lambda lets the one ReadRange serve both number types. It may hold r by reference
    // because ReadRange calls it before returning and does not store it.
    return [field](Reader& r, Object& o) { return ReadRange(r, o.*field, [&r](float& v) { return r.ReadFloat(v); }); };
}

Form IntRangeOf(IntRange Object::*field)
{
    return [field](Reader& r, Object& o) {
        return ReadRange(r, o.*field, [&r](std::int32_t& v) { return r.ReadInt(v); });
    };
}

// Floats separated by commas, all required.
bool ReadFloats(Reader& r, std::initializer_list<float*> values)
{
    bool first = true;
    // Each number goes straight to its target, so a failure half way leaves the earlier targets
    // changed. Callers either read into a local or give up the whole object on failure.
    for (float* value : values) {
        if (!first && !r.ExpectToken(","))
            return false;
        if (!r.ReadFloat(*value))
            return false;
        first = false;
    }
    return true;
}

Form Curve(math3d::SFloat4 Object::*field)
{
    return [field](Reader& r, Object& o) {
        // The local keeps a curve with, say, two of its four numbers from reaching the field.
        math3d::SFloat4 v;
        if (!r.ExpectToken("=") || !ReadFloats(r, {&v.x, &v.y, &v.z, &v.w}))
            return false;
        o.*field = v;
        return true;
    };
}

Form Vector(math3d::S3D Object::*field)
{
    return [field](Reader& r, Object& o) {
        math3d::S3D v;
        if (!r.ExpectToken("=") || !ReadFloats(r, {&v.x, &v.y, &v.z}))
            return false;
        o.*field = v;
        return true;
    };
}

// Any token after "="; its text.
bool ReadAnyToken(Reader& r, std::string& text, EEffectToken& type)
{
    return r.ExpectToken("=") && r.ReadToken(text, type);
}

Form Quoted(std::string Object::*field)
{
    return [field](Reader& r, Object& o) {
        std::string text;
        EEffectToken type;
        // Only a quoted string passes; a bare word or a number fails the object. The type is
        // looked at only after a successful read, since it has no value before that.
        if (!ReadAnyToken(r, text, type) || type != EEffectToken::String)
            return false;
        o.*field = std::move(text);
        return true;
    };
}

// Takes the token's text whatever its type, so unlike Quoted it also accepts a name written
// without quotes. Polygon and texture names use it.
Form Token(std::string Object::*field)
{
    return [field](Reader& r, Object& o) {
        std::string text;
        EEffectToken type;
        if (!ReadAnyToken(r, text, type))
            return false;
        o.*field = std::move(text);
        return true;
    };
}

// The first name counts; older files list more.
Form TextureList(std::string Object::*field)
{
    // The token form reads the "=" and the first name. The further names still have to be
    // consumed, or ReadObject would meet a comma where it expects a keyword: "= a, b, c" stores a
    // and drops b and c.
    return [first = Token(field)](Reader& r, Object& o) {
        if (!first(r, o))
            return false;
        std::string dropped;
        EEffectToken type;
        while (r.MatchToken(",")) {
            if (!r.ReadToken(dropped, type))
                return false;
        }
        return true;
    };
}

// An enumeration word. An unknown word is reported; it fails the object
// when fatal, else the field keeps its value.
bool ReadEnum(Reader& r, std::int32_t& field, Words words, const char* report, bool fatal,
              bool numbersForAttitude = false)
{
    std::string text;
    EEffectToken type;
    if (!ReadAnyToken(r, text, type))
        return false;
    // The stored value is the word's index in its list, and a negative result means the word is
    // not there. So the order of a word list is part of the meaning of the field. For the
    // attitude, the integers 0 and 1 are also accepted and become 1 and 2; other integers get no
    // special treatment.
    std::int32_t value = effectenums::FindWord(words, text);
    // Older files number the attitude from the camera on.
    if (numbersForAttitude && type == EEffectToken::Integer && (text == "0" || text == "1"))
        value = text == "0" ? 1 : 2;
    if (value >= 0) {
        field = value;
        return true;
    }
    // The result follows fatal alone. With fatal false the unknown word has already been consumed,
    // so ReadObject goes on with the next keyword and the field keeps its default or earlier
    // value.
    ReportError(FormatString(report, text.c_str()));
    return !fatal;
}

// The copies held by the form are a span and a plain pointer, so the word list and the report text
// must outlive the form table.
Form Enum(std::int32_t Object::*field, Words words, const char* report, bool fatal)
{
    return [=](Reader& r, Object& o) { return ReadEnum(r, o.*field, words, report, fatal); };
}

// Reads a word inside a key's braces, so no "=" comes first. An unknown word fails the key and
// with it the whole object; the negative value left behind goes no further because the key is then
// dropped.
bool ReadInterpolation(Reader& r, std::int32_t& value)
{
    std::string text;
    EEffectToken type;
    if (!r.ReadToken(text, type))
        return false;
    value = effectenums::FindWord(effectenums::kInterpolations, text);
    if (value >= 0)
        return true;
    return ReportError(FormatString(t::kUnknownInterpolation, text.c_str()));
}

// Elements after "=" joined by commas, at least one.
template <class Read>
bool ReadList(Reader& r, Read readElement)
{
    if (!r.ExpectToken("="))
        return false;
    // The commas inside an element's braces are consumed by readElement, so a comma seen here
    // separates two elements. After it another element is required, which makes a trailing comma
    // an error.
    do {
        if (!readElement())
            return false;
    } while (r.MatchToken(","));
    return true;
}

// A key has one of three lengths: frame and position; the same plus an interpolation word; or all
// of that plus revolution radius and angle. Parts left out keep the defaults of SPositionKey, so
// "{10, 1, 2, 3}" sets only frame 10 and the point (1, 2, 3).
bool ReadPositionKey(Reader& r, SPositionKey& key)
{
    if (!r.ExpectToken("{") || !r.ReadInt(key.frame) || !r.ExpectToken(",") || !ReadFloats(r, {&key.x, &key.y, &key.z}))
        return false;
    if (r.MatchToken("}"))
        return true;
    if (!r.ExpectToken(",") || !ReadInterpolation(r, key.interpolation))
        return false;
    if (r.MatchToken("}"))
        return true;
    // Radius and angle come as a pair; a key that gives only one of them fails.
    return r.ExpectToken(",") && ReadFloats(r, {&key.revolutionRadius, &key.revolutionAngle}) && r.ExpectToken("}");
}

bool ReadFloatKey(Reader& r, SFloatKey& key)
{
    // Set before anything is read because the short form "{frame, value}" returns without an
    // interpolation word and must still end up linear.
    key.interpolation = kInterpolateLinear;
    if (!r.ExpectToken("{") || !r.ReadInt(key.frame) || !r.ExpectToken(",") || !r.ReadFloat(key.value))
        return false;
    if (r.MatchToken("}"))
        return true;
    return r.ExpectToken(",") && ReadInterpolation(r, key.interpolation) && r.ExpectToken("}");
}

// There is no short form here: the interpolation word is required, unlike in position and float
// keys.
bool ReadRotationKey(Reader& r, SRotationKey& key)
{
    return r.ExpectToken("{") && r.ReadInt(key.frame) && r.ExpectToken(",") &&
           ReadFloats(r, {&key.x, &key.y, &key.z}) && r.ExpectToken(",") && ReadInterpolation(r, key.interpolation) &&
           r.ExpectToken("}");
}

template <class TKey, class Read>
Form KeyList(std::vector<TKey> Object::*field, Read readKey)
{
    // A key joins the vector only when it has been read to its closing brace. Keys are appended in
    // text order, neither sorted nor checked for equal frames. A list keyword that occurs twice
    // adds to the same vector, and so do the two position keywords, which share one field.
    return [=](Reader& r, Object& o) {
        return ReadList(r, [&] {
            TKey key;
            if (!readKey(r, key))
                return false;
            (o.*field).push_back(key);
            return true;
        });
    };
}

// Colour keys carry no alpha in the text: 1 in multiply lists, 0 in add
// lists.
Form ColourList(std::vector<SColorKey> Object::*field, float alpha)
{
    // The alpha is captured per list, so one key reader serves all four colour lists. Multiplying
    // by 1 or adding 0 leaves an alpha as it was.
    return KeyList(field, [alpha](Reader& r, SColorKey& key) {
        key.value.w = alpha;
        return r.ExpectToken("{") && r.ReadInt(key.frame) && r.ExpectToken(",") &&
               ReadFloats(r, {&key.value.x, &key.value.y, &key.value.z}) && r.ExpectToken(",") &&
               ReadInterpolation(r, key.interpolation) && r.ExpectToken("}");
    });
}

// A list written empty has no integer after its "=".
bool ReadDamage(Reader& r, Object& o)
{
    if (!r.ExpectToken("="))
        return false;
    // The new list replaces the default of two zeros completely: "= 5, 7" gives two entries, "= 5"
    // gives one, and an empty list leaves the vector empty. Code that reads the damage cannot
    // count on two entries.
    std::vector<std::int32_t> values;
    std::int32_t value = 0;
    if (r.ReadInt(value)) {
        values.push_back(value);
        while (r.MatchToken(",")) {
            if (!r.ReadInt(value))
                return false;
            values.push_back(value);
        }
    } else
        r.Rewind();
    o.damage = std::move(values);
    return true;
}

// Accepts either the effect word alone or the target word followed by an index in brackets. The
// fields change only once the closing bracket has been read. The effect word leaves
// frameReferenceTarget as it is, since that index counts only with kFrameOfTarget.
bool ReadFrameReference(Reader& r, Object& o)
{
    std::string text;
    EEffectToken type;
    if (!ReadAnyToken(r, text, type))
        return false;
    if (text == t::kFrameReferenceEffect) {
        o.frameReference = kFrameOfEffect;
        return true;
    }
    std::int32_t target = 0;
    if (text != t::kFrameReferenceTarget || !r.ExpectToken("[") || !r.ReadInt(target) || !r.ExpectToken("]"))
        return false;
    o.frameReference = kFrameOfTarget;
    o.frameReferenceTarget = target;
    return true;
}

// Older keywords: times in milliseconds became frames.
Form MillisecondsTo(float& (*field)(Object&))
{
    // The target is found through a function rather than a member pointer because two of the three
    // targets are the value inside a range, which a pointer to a float member of Object cannot
    // reach. The spread of such a range is not touched.
    return [field](Reader& r, Object& o) {
        std::int32_t value = 0;
        if (!r.ExpectToken("=") || !r.ReadInt(value))
            return false;
        field(o) = static_cast<float>(value) * 0.001f;
        return true;
    };
}

// One old keyword fills two ranges: "= 0, 360" sets the start angle to 0 and the end angle to 360.
// Only the values are written; both spreads stay as they were.
Form SpinAngles(FloatRange Object::*start, FloatRange Object::*end)
{
    return [=](Reader& r, Object& o) {
        return r.ExpectToken("=") && ReadFloats(r, {&(o.*start).value, &(o.*end).value});
    };
}

// The value is dropped, but it must still be read so that the next token is a keyword again. A
// missing or malformed number fails the object as it would for a live keyword.
Form IgnoredInt()
{
    return [](Reader& r, Object&) {
        std::int32_t value = 0;
        return r.ExpectToken("=") && r.ReadInt(value);
    };
}

Form IgnoredFloats(int count)
{
    return [count](Reader& r, Object&) {
        float a = 0.0f;
        float b = 0.0f;
        if (!r.ExpectToken("="))
            return false;
        // A count of 1 reads a single float; every other count reads two, separated by a comma.
        return count == 1 ? r.ReadFloat(a) : ReadFloats(r, {&a, &b});
    };
}

using FormTable = std::unordered_map<std::string, Form>;

// Builds the whole vocabulary of an object, and a new keyword needs only an entry here. Keywords
// may come in any order in the text. When one that sets a single value is repeated the last one
// wins, while key lists grow.
FormTable MakeForms()
{
    namespace e = effectenums;
    FormTable forms = {
        {t::kUID, Int(&Object::uid)},
        {t::kCount, Int(&Object::count)},
        {t::kLoopCopyCount, Int(&Object::loopCopyCount)},
        {t::kRandomSeed, Int(&Object::randomSeed)},
        {t::kParentFolderUID, Int(&Object::parentFolderUID)},
        {t::kEmitterLinkType, Int(&Object::emitterLinkType)},
        {t::kEndSizeEnabled, Flag(&Object::endSizeEnabled)},
        {t::kEndSizeXEnabled, Flag(&Object::endSizeXEnabled)},
        {t::kEndSizeYEnabled, Flag(&Object::endSizeYEnabled)},
        {t::kEndSizeZEnabled, Flag(&Object::endSizeZEnabled)},
        {t::kDrawShadow, Flag(&Object::drawShadow)},
        {t::kCastShadow, Flag(&Object::castShadow)},
        {t::kFreeFall, Flag(&Object::freeFall)},
        {t::kEndRotationXEnabled, Flag(&Object::endRotationXEnabled)},
        {t::kEndRotationYEnabled, Flag(&Object::endRotationYEnabled)},
        {t::kEndRotationZEnabled, Flag(&Object::endRotationZEnabled)},
        {t::kSoftFogEdge, Flag(&Object::softFogEdge)},
        {t::kDetachAfterSpawn, Flag(&Object::detachAfterSpawn)},
        {t::kVisible, Flag(&Object::visible)},
        {t::kSpawnDistance, Float(&Object::spawnDistance)},
        {t::kSpawnDistance1, Float(&Object::spawnDistance1)},
        {t::kSpawnDistance2, Float(&Object::spawnDistance2)},
        {t::kTextureAnimationFrame, Float(&Object::textureAnimationFrame)},
        {t::kMass, Float(&Object::mass)},
        {t::kAirResistance, Float(&Object::airResistance)},
        {t::kDirectionAngle, Float(&Object::directionAngle)},
        {t::kDirectionAngleZScale, Float(&Object::directionAngleZScale)},
        {t::kGoalInfluence, Float(&Object::goalInfluence)},
        {t::kStartSize, FloatRangeOf(&Object::startSize)},
        {t::kEndSize, FloatRangeOf(&Object::endSize)},
        {t::kStartSizeX, FloatRangeOf(&Object::startSizeX)},
        {t::kEndSizeX, FloatRangeOf(&Object::endSizeX)},
        {t::kStartSizeY, FloatRangeOf(&Object::startSizeY)},
        {t::kEndSizeY, FloatRangeOf(&Object::endSizeY)},
        {t::kStartSizeZ, FloatRangeOf(&Object::startSizeZ)},
        {t::kEndSizeZ, FloatRangeOf(&Object::endSizeZ)},
        {t::kOffsetX, FloatRangeOf(&Object::offsetX)},
        {t::kOffsetY, FloatRangeOf(&Object::offsetY)},
        {t::kOffsetZ, FloatRangeOf(&Object::offsetZ)},
        {t::kAlphaFadeIn, FloatRangeOf(&Object::alphaFadeIn)},
        {t::kAlphaFadeOut, FloatRangeOf(&Object::alphaFadeOut)},
        {t::kSpeed, FloatRangeOf(&Object::speed)},
        {t::kAcceleration, FloatRangeOf(&Object::acceleration)},
        {t::kMoveDistance, FloatRangeOf(&Object::moveDistance)},
        {t::kMoveCurve, FloatRangeOf(&Object::moveCurve)},
        {t::kStartRotationX, FloatRangeOf(&Object::startRotationX)},
        {t::kEndRotationX, FloatRangeOf(&Object::endRotationX)},
        {t::kStartRotationY, FloatRangeOf(&Object::startRotationY)},
        {t::kEndRotationY, FloatRangeOf(&Object::endRotationY)},
        {t::kStartRotationZ, FloatRangeOf(&Object::startRotationZ)},
        {t::kEndRotationZ, FloatRangeOf(&Object::endRotationZ)},
        {t::kLife, IntRangeOf(&Object::life)},
        {t::kMoveCurveControls, Curve(&Object::moveCurveControls)},
        {t::kRotationCurveX, Curve(&Object::rotationCurveX)},
        {t::kRotationCurveY, Curve(&Object::rotationCurveY)},
        {t::kRotationCurveZ, Curve(&Object::rotationCurveZ)},
        {t::kDirection, Vector(&Object::direction)},
        {t::kMotion, Quoted(&Object::motion)},
        {t::kReferenceBone, Quoted(&Object::referenceBone)},
        {t::kReferenceEmitter, Quoted(&Object::referenceEmitter)},
        {t::kGoalEmitterName, Quoted(&Object::goalEmitterName)},
        {t::kTargetName, Quoted(&Object::targetName)},
        {t::kPolygon, Token(&Object::polygon)},
        {t::kTexture, TextureList(&Object::texture)},
        {t::kKind, Enum(&Object::kind, e::kKinds, t::kUnknownKind, true)},
        {t::kMoveType, Enum(&Object::moveType, e::kMoveTypes, t::kUnknownMoveType, true)},
        {t::kSpawnPositionType, Enum(&Object::spawnPositionType, e::kSpawnPositionTypes, t::kUnknownSpawnPositionType, true)},
        {t::kSpawnRandomType, Enum(&Object::spawnRandomType, e::kSpawnRandomTypes, t::kUnknownSpawnRandomType, true)},
        {t::kBlendType, Enum(&Object::blendType, e::kBlendTypes, t::kUnknownBlendType, true)},
        {t::kDirectionType, Enum(&Object::directionType, e::kDirectionTypes, t::kUnknownDirectionType, false)},
        {t::kGoalType, Enum(&Object::goalType, e::kGoalTypes, t::kUnknownGoalType, false)},
        {t::kAttitudeType,
         [](Reader& r, Object& o) {
             // Written out because Enum has no way to switch on the numeric spelling. As with the
             // direction and goal types, an unknown word here is reported but does not fail the
             // object.
             return ReadEnum(r, o.attitudeType, e::kAttitudeTypes, t::kUnknownDirectionType, false, true);
         }},
        {t::kDamage, ReadDamage},
        {t::kPositionList, KeyList(&Object::positionKeys, ReadPositionKey)},
        {t::kPosition, KeyList(&Object::positionKeys, ReadPositionKey)},
        {t::kSizeList, KeyList(&Object::sizeKeys, ReadFloatKey)},
        {t::kSizeXList, KeyList(&Object::sizeXKeys, ReadFloatKey)},
        {t::kSizeYList, KeyList(&Object::sizeYKeys, ReadFloatKey)},
        {t::kSizeZList, KeyList(&Object::sizeZKeys, ReadFloatKey)},
        {t::kAlphaList, KeyList(&Object::alphaKeys, ReadFloatKey)},
        {t::kRotationList, KeyList(&Object::rotationKeys, ReadRotationKey)},
        {t::kMultiplyColourList, ColourList(&Object::multiplyColourKeys, 1.0f)},
        {t::kAddColourList, ColourList(&Object::addColourKeys, 0.0f)},
        {t::kParticleMultiplyColourList, ColourList(&Object::particleMultiplyColourKeys, 1.0f)},
        {t::kParticleAddColourList, ColourList(&Object::particleAddColourKeys, 0.0f)},
        {t::kFrameReference, ReadFrameReference},
        {t::kOldChildFrame,
         [](Reader& r, Object& o) {
             std::int32_t value = 0;
             if (!r.ExpectToken("=") || !r.ReadInt(value))
                 return false;
             // Fills the same field as the life keyword but takes no spread, so the spread becomes
             // 0. If a text holds both keywords, the later one decides.
             o.life = IntRange(value, 0);
             return true;
         }},
        {t::kOldAlphaFadeInTime, MillisecondsTo([](Object& o) -> float& { return o.alphaFadeIn.value; })},
        {t::kOldAlphaFadeOutTime, MillisecondsTo([](Object& o) -> float& { return o.alphaFadeOut.value; })},
        {t::kOldTextureAnimationTime, MillisecondsTo([](Object& o) -> float& { return o.textureAnimationFrame; })},
        {t::kOldSpinX, SpinAngles(&Object::startRotationX, &Object::endRotationX)},
        {t::kOldSpinY, SpinAngles(&Object::startRotationY, &Object::endRotationY)},
        {t::kOldSpinZ, SpinAngles(&Object::startRotationZ, &Object::endRotationZ)},
    };
    // These keywords have no field any more, yet they need an entry: ReadObject fails on a keyword
    // missing from the table, so without them an old text would not load. This group carries two
    // floats per keyword, the next ones a single integer or a single float.
    for (const char* keyword : {t::kOldOrbitAngleX, t::kOldOrbitDistanceX, t::kOldOrbitAngleY, t::kOldOrbitDistanceY,
                                t::kOldOrbitAngleZ, t::kOldOrbitDistanceZ})
        forms.emplace(keyword, IgnoredFloats(2));
    for (const char* keyword : {t::kOldUpVectorType, t::kOldStopFrame, t::kOldChildMoveDirectionType})
        forms.emplace(keyword, IgnoredInt());
    for (const char* keyword :
         {t::kOldCurveDistanceX, t::kOldCurveDistanceY, t::kOldCurveDistanceZ, t::kOldChildTilt, t::kOldChildTilt2})
        forms.emplace(keyword, IgnoredFloats(1));
    return forms;
}

const FormTable& Forms()
{
    // Built on the first call and shared by all later reads. The forms keep nothing between calls;
    // what changes is passed in as reader and object, so one const table is enough.
    static const FormTable forms = MakeForms();
    return forms;
}

// "=" and an int into frame; reported by the caller's text on failure.
bool ReadLoopFrame(Reader& r, std::int32_t& frame, const char* report)
{
    // The frame goes directly into the effect's own member. The start and end of the loop are not
    // compared with each other here.
    if (r.ExpectToken("=") && r.ReadInt(frame))
        return true;
    return ReportError(report);
}

} // namespace

// Reads a name, "=", "{" and then keywords up to the closing brace. The object starts with the
// defaults of its class, so a keyword absent from the text keeps its default, for example a count
// of 1. It is moved into m_objects only at the closing brace, so a failed object never appears in
// the list.
bool CParticleEffect::ReadObject(CEffectTokenReader& reader)
{
    Object object;
    std::string text;
    EEffectToken type;
    if (!reader.ReadToken(text, type))
        return false;
    object.name = text;
    if (!reader.ExpectToken("=") || !reader.ExpectToken("{"))
        return false;
    const FormTable& forms = Forms();
    for (;;) {
        // Running out of text is a failure here, unlike in ReadText, because the closing brace has
        // not been seen yet.
        if (!reader.ReadToken(text, type))
            return false;
        if (text == "}") {
            m_objects.push_back(std::move(object));
            return true;
        }
        const auto form = forms.find(text);
        if (form == forms.end())
            return ReportError(FormatString(t::kUnknownObjectToken, text.c_str()));
        // The failure is passed up without a message of its own, and ReadText then reports that
        // the object could not be read. An unknown fatal word therefore yields two reports: the
        // word first, then the object.
        if (!form->second(reader, object))
            return false;
    }
}

bool CParticleEffect::ReadText(const std::uint8_t* text, std::size_t length)
{
    // Reading replaces the former content. After a failure the objects completed so far remain in
    // m_objects, while RepairUIDs and the change count are not reached.
    Clear();
    CEffectTokenReader reader(text, length);
    std::string token;
    EEffectToken type;
    for (;;) {
        if (!reader.ReadToken(token, type)) {
            // ReadToken returns false both at the end of the text and on a bad token, and only the
            // type tells them apart. The end is the one successful way out of this loop, so a text
            // without tokens succeeds with no object read.
            if (type == EEffectToken::Error)
                return ReportError(t::kTokenReadError);
            // Runs on the complete list, after the last object, and before the new change count
            // marks the content as different. A view keeps the effect's count from its Setup.
            RepairUIDs();
            ++m_changeCount;
            return true;
        }
        if (token == t::kTopLoopStart) {
            if (!ReadLoopFrame(reader, m_loopStartFrame, t::kLoopStartReadFailed))
                return false;
        } else if (token == t::kTopLoopEnd) {
            if (!ReadLoopFrame(reader, m_loopEndFrame, t::kLoopEndReadFailed))
                return false;
        } else if (token == t::kTopObject) {
            if (!ReadObject(reader))
                return ReportError(t::kObjectReadFailed);
        } else
            return ReportError(FormatString(t::kUnknownTopToken, token.c_str()));
    }
}

} // namespace sealengine
