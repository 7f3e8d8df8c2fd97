/*
 * Maps the parameter ids that scripts use to the fields of an effect object. MakeRows lists the
 * parameters once through CTableMaker, giving each row its access bits, its field and, where the
 * value is one of a fixed set, the allowed words. STable then indexes the rows by id, and
 * FindEffectParameter builds that table on its first call and answers from it from then on. The
 * get and set functions depend on the field kinds and access bits agreeing: a bit without a
 * matching branch in their visitors would just answer false.
 */
#include "engine3d/core/vuza/EffectParameterTable.h"

#include "engine3d/particles/EffectEnums.h"
#include "engine3d/particles/EffectTexts.h"

#include <array>
#include <vector>

namespace sealengine {

namespace {

namespace k = effecttexts;
namespace e = effectenums;
using O = CParticleEffectObject;

constexpr std::uint16_t kInt = kGetInt | kSetInt;
constexpr std::uint16_t kFloat = kGetFloat | kSetFloat;
constexpr std::uint16_t kString = kGetString | kSetString;
// Contains the plain float bits as well, so one id serves both the value and the range around it.
constexpr std::uint16_t kRange = kFloat | kGetRange | kSetRange;
// Has to be at least the highest id of any row. STable writes into an array of kLastId + 1 slots
// without a check, so a new row beyond it needs this raised too.
constexpr std::int32_t kLastId = 184;

// Collects rows in the order they are added. The helpers for runs count the ids up themselves, so
// putting an entry into the middle of a run shifts the ids of those after it, and with them what
// existing scripts address.
class CTableMaker {
public:
    void Add(std::int32_t id, const char* key, std::uint16_t access, EffectField field,
             EEffectElement element = EEffectElement::None, std::span<const char* const> words = {})
    {
        m_rows.push_back({id, key, access, element, field, words});
    }
    // An int field the text writes as one of the words.
    void AddEnumeration(std::int32_t id, const char* key, std::int32_t O::*field, std::span<const char* const> words)
    {
        // The words also limit what a script may store: IsWritable refuses a number that none of
        // them stands for.
        Add(id, key, kInt, field, EEffectElement::None, words);
    }
    // Consecutive ids, one per field.
    template <class Field>
    void AddRun(std::int32_t first, std::uint16_t access, std::initializer_list<std::pair<const char*, Field>> fields)
    {
        // The order in the braces decides the ids. The run from 12 gives spawnDistance 12,
        // spawnDistance1 13 and spawnDistance2 14.
        for (const auto& [key, field] : fields)
            Add(first++, key, access, field);
    }
    // One id per component of a vector or curve field.
    template <class T>
    void AddComponents(std::int32_t first, const char* key, T O::*field, int count)
    {
        // The components share one key and differ only in the number c, which Component later
        // turns into x, y, z or w.
        for (int c = 0; c < count; ++c)
            Add(first + c, key, kFloat, SComponentField<T>{field, c});
    }
    // A key list's count, frame, type, floats, insert and remove, in a run
    // of ids from first.
    void AddKeyList(std::int32_t first, const char* key, EKeyList list, int floats)
    {
        using Op = EKeyOperation;
        // A list takes five ids plus one per float. The position list has five floats and starts
        // at 88: 88 is the count, 89 the frame, 90 the type, 91 to 95 the floats, 96 insert and 97
        // remove.
        Add(first++, key, kGetInt, SKeyField{list, Op::Count, 0});
        Add(first++, key, kInt, SKeyField{list, Op::Frame, 0}, EEffectElement::Key);
        // The words make StoreInt refuse an interpolation type that has none.
        Add(first++, key, kInt, SKeyField{list, Op::Type, 0}, EEffectElement::Key, e::kInterpolations);
        for (int c = 0; c < floats; ++c)
            Add(first++, key, kFloat, SKeyField{list, Op::Float, c}, EEffectElement::Key);
        // Insert and remove can only be set. They take the frame as the value, so they are not
        // marked as needing a key index.
        Add(first++, key, kSetInt, SKeyField{list, Op::Insert, 0});
        Add(first, key, kSetInt, SKeyField{list, Op::Remove, 0});
    }
    // Moves the rows out and leaves the maker without them, so it is called once, after the last
    // Add.
    std::vector<SEffectParameter> Take() { return std::move(m_rows); }

private:
    std::vector<SEffectParameter> m_rows;
};

std::vector<SEffectParameter> MakeRows()
{
    // The aliases below name the kinds of member pointer a row can hold. AddRun needs them spelled
    // out, since the field type cannot be deduced from a nested braced list.
    CTableMaker t;
    using F = float O::*;
    using I = std::int32_t O::*;
    using B = bool O::*;
    using R = FloatRange O::*;
    using S = std::string O::*;
    using L = IntRange O::*;
    t.AddEnumeration(4, k::kKind, &O::kind, e::kKinds);
    t.AddRun<I>(5, kInt, {{k::kUID, &O::uid}, {k::kParentFolderUID, &O::parentFolderUID}});
    t.Add(7, "", kString, SNameField{});
    t.AddEnumeration(8, k::kMoveType, &O::moveType, e::kMoveTypes);
    // Get only, as the frame range is worked out from the object on each read and there is no
    // field to set.
    t.Add(9, nullptr, kGetInt, EComputed::FirstFrame);
    t.Add(10, nullptr, kGetInt, EComputed::LastFrame);
    t.AddEnumeration(11, k::kSpawnPositionType, &O::spawnPositionType, e::kSpawnPositionTypes);
    t.AddRun<F>(12, kFloat, {{k::kSpawnDistance, &O::spawnDistance},
                             {k::kSpawnDistance1, &O::spawnDistance1},
                             {k::kSpawnDistance2, &O::spawnDistance2}});
    t.Add(15, k::kCount, kInt, I{&O::count});
    t.AddEnumeration(16, k::kSpawnRandomType, &O::spawnRandomType, e::kSpawnRandomTypes);
    // The one row with the bits for a second int, so 244 and 245 answer for this id alone.
    t.Add(17, k::kLife, kInt | kGetSecondInt | kSetSecondInt, L{&O::life});
    // Eight ranges take 18 to 25, and their four switches follow from 26. The end sizes sit at odd
    // ids, each right after its start size.
    t.AddRun<R>(18, kRange, {{k::kStartSize, &O::startSize},
                             {k::kEndSize, &O::endSize},
                             {k::kStartSizeX, &O::startSizeX},
                             {k::kEndSizeX, &O::endSizeX},
                             {k::kStartSizeY, &O::startSizeY},
                             {k::kEndSizeY, &O::endSizeY},
                             {k::kStartSizeZ, &O::startSizeZ},
                             {k::kEndSizeZ, &O::endSizeZ}});
    t.AddRun<B>(26, kInt, {{k::kEndSizeEnabled, &O::endSizeEnabled},
                           {k::kEndSizeXEnabled, &O::endSizeXEnabled},
                           {k::kEndSizeYEnabled, &O::endSizeYEnabled},
                           {k::kEndSizeZEnabled, &O::endSizeZEnabled}});
    t.AddRun<R>(30, kRange, {{k::kOffsetX, &O::offsetX}, {k::kOffsetY, &O::offsetY}, {k::kOffsetZ, &O::offsetZ}});
    t.AddEnumeration(33, k::kDirectionType, &O::directionType, e::kDirectionTypes);
    // Three components, so 34 to 36 are x, y and z. The four-float curves further down use w as
    // well.
    t.AddComponents(34, k::kDirection, &O::direction, 3);
    t.AddRun<F>(37, kFloat,
                {{k::kDirectionAngle, &O::directionAngle}, {k::kDirectionAngleZScale, &O::directionAngleZScale}});
    t.AddEnumeration(39, k::kGoalType, &O::goalType, e::kGoalTypes);
    t.Add(40, k::kGoalEmitterName, kString, S{&O::goalEmitterName});
    t.Add(41, k::kGoalInfluence, kFloat, F{&O::goalInfluence});
    t.AddEnumeration(42, k::kAttitudeType, &O::attitudeType, e::kAttitudeTypes);
    // Written as a number: the view gives any value a meaning.
    t.Add(43, k::kEmitterLinkType, kInt, I{&O::emitterLinkType});
    t.AddRun<R>(44, kRange, {{k::kSpeed, &O::speed},
                             {k::kAcceleration, &O::acceleration},
                             {k::kMoveDistance, &O::moveDistance},
                             {k::kMoveCurve, &O::moveCurve}});
    t.AddComponents(48, k::kMoveCurveControls, &O::moveCurveControls, 4);
    t.Add(52, k::kFreeFall, kInt, B{&O::freeFall});
    t.AddRun<F>(53, kFloat, {{k::kMass, &O::mass}, {k::kAirResistance, &O::airResistance}});
    t.AddRun<R>(55, kRange, {{k::kStartRotationX, &O::startRotationX},
                             {k::kEndRotationX, &O::endRotationX},
                             {k::kStartRotationY, &O::startRotationY},
                             {k::kEndRotationY, &O::endRotationY},
                             {k::kStartRotationZ, &O::startRotationZ},
                             {k::kEndRotationZ, &O::endRotationZ}});
    t.AddRun<B>(61, kInt, {{k::kEndRotationXEnabled, &O::endRotationXEnabled},
                           {k::kEndRotationYEnabled, &O::endRotationYEnabled},
                           {k::kEndRotationZEnabled, &O::endRotationZEnabled}});
    t.AddComponents(64, k::kRotationCurveX, &O::rotationCurveX, 4);
    t.AddComponents(68, k::kRotationCurveY, &O::rotationCurveY, 4);
    t.AddComponents(72, k::kRotationCurveZ, &O::rotationCurveZ, 4);
    t.AddRun<R>(76, kRange, {{k::kAlphaFadeIn, &O::alphaFadeIn}, {k::kAlphaFadeOut, &O::alphaFadeOut}});
    t.AddEnumeration(78, k::kBlendType, &O::blendType, e::kBlendTypes);
    t.AddRun<B>(79, kInt, {{k::kDrawShadow, &O::drawShadow}, {k::kCastShadow, &O::castShadow}});
    t.AddRun<S>(81, kString, {{k::kTexture, &O::texture},
                              {k::kPolygon, &O::polygon},
                              {k::kMotion, &O::motion},
                              {k::kReferenceBone, &O::referenceBone},
                              {k::kReferenceEmitter, &O::referenceEmitter},
                              {k::kTargetName, &O::targetName}});
    // One id for the switches of all key lists: the element argument picks the list, and IsSwitch
    // checks it against kKeyListCount.
    t.Add(87, nullptr, kInt, SSwitchField{}, EEffectElement::Switch);
    // Ends at 97, while the next list starts at 100. 98 and 99 have no row, so looking them up
    // gives null.
    t.AddKeyList(88, k::kPositionList, kListPosition, 5);
    t.AddKeyList(100, k::kSizeList, kListSize, 1);
    t.AddKeyList(106, k::kSizeXList, kListSizeX, 1);
    t.AddKeyList(112, k::kSizeYList, kListSizeY, 1);
    t.AddKeyList(118, k::kSizeZList, kListSizeZ, 1);
    t.AddKeyList(124, k::kRotationList, kListRotation, 3);
    t.AddKeyList(132, k::kAlphaList, kListAlpha, 1);
    // Of a colour key the editor sees red, green and blue.
    t.AddKeyList(138, k::kMultiplyColourList, kListMultiplyColour, 3);
    // Colour keys have a fourth float, but with a count of 3 no id reaches it. A key inserted
    // between two others still gets it interpolated, as Insert goes through all components of the
    // key.
    t.AddKeyList(146, k::kAddColourList, kListAddColour, 3);
    t.AddKeyList(154, k::kParticleMultiplyColourList, kListParticleMultiplyColour, 3);
    t.AddKeyList(162, k::kParticleAddColourList, kListParticleAddColour, 3);
    t.Add(170, k::kSoftFogEdge, kInt, B{&O::softFogEdge});
    t.Add(171, k::kLoopCopyCount, kInt, I{&O::loopCopyCount});
    t.Add(172, k::kDetachAfterSpawn, kInt, B{&O::detachAfterSpawn});
    t.Add(173, k::kRandomSeed, kInt, I{&O::randomSeed});
    t.Add(174, k::kVisible, kInt, B{&O::visible});
    // Four ids, 175 to 178, for the editor flags 0 to 3. The index is fixed in the row and needs
    // no range check when it is used.
    for (int flag = 0; flag < 4; ++flag)
        t.Add(175 + flag, nullptr, kInt, SEditorFlag{flag});
    t.Add(179, nullptr, kGetInt, EComputed::MotionCount);
    // The element is the motion's index, valid below the count that 179 gives.
    t.Add(180, nullptr, kGetString, EComputed::MotionName, EEffectElement::MotionEntry);
    t.Add(181, nullptr, kGetInt, EComputed::MotionLength);
    // The three positions are computed for the instance's current frame and can only be read. The
    // offsets and keys behind them have ids of their own.
    t.Add(182, nullptr, kGetFloat, EComputed::PositionX);
    t.Add(183, nullptr, kGetFloat, EComputed::PositionY);
    t.Add(184, nullptr, kGetFloat, EComputed::PositionZ);
    return t.Take();
}

// byId points into the storage of rows, so rows must not grow after the constructor, and a copy of
// the table would still point into the original.
struct STable {
    std::vector<SEffectParameter> rows = MakeRows();
    std::array<const SEffectParameter*, kLastId + 1> byId{};

    STable()
    {
        // The rows are already filled here, as member initialisers run before the constructor's
        // body. If two rows had the same id, the later one would win without notice.
        for (const SEffectParameter& row : rows)
            byId[static_cast<std::size_t>(row.id)] = &row;
    }
};

} // namespace

const SEffectParameter* FindEffectParameter(std::int32_t id)
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned pointer.
    static const STable table;
    // Null has two sources: an id outside 0 to 184, and an id in that range without a row, such as
    // 0 to 3. The range test comes first, so a negative id is never cast to an index.
    return id >= 0 && id <= kLastId ? table.byId[static_cast<std::size_t>(id)] : nullptr;
}

} // namespace sealengine
