// 238 to 247: an effect object's parameters and key lists by parameter id.
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyRecords.h"
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/EffectKeyLists.h"
#include "engine3d/core/vuza/EffectParameterTable.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/particles/EffectEnums.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <type_traits>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using O = CParticleEffectObject;

// Inside the visitors decltype(field) is a reference to const. The decay strips both, so the test
// compares the bare type a row holds.
template <class Field, class T>
constexpr bool kIs = std::is_same_v<std::decay_t<Field>, T>;

// Any number but 0 and 1 gives z. The table makes only components 0 to 2 for an S3D field, so the
// fallback is not reached with a wrong number.
float& Component(math3d::S3D& v, int c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

float& Component(math3d::SFloat4& v, int c)
{
    return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w;
}

// The object a call addresses, with the row of its parameter id. The
// arguments: id, layer, instance, object index, element, value.
struct SAddressed {
    // Set by Address and complete only when it answered true. After a false the members may be
    // partly filled, for example an instance without an object.
    const SEffectParameter* parameter = nullptr;
    // The two shared pointers keep the instance and its effect alive for the length of the call,
    // while object is a plain pointer obtained from that effect.
    std::shared_ptr<CInstance> instance;
    std::shared_ptr<CParticleEffect> effect;
    int index = -1;
    O* object = nullptr;
    // Its meaning depends on the parameter: a key index, a switch number or a motion entry. It is
    // taken over unchecked, so each reader or writer that uses it tests the range itself.
    int element = 0;
};

// False for an id the function does not serve and for a bad address.
bool Address(const CHLLArgs& a, std::uint16_t access, SAddressed& x)
{
    x.parameter = FindEffectParameter(a[0].GetInt());
    // One row can serve several functions, and its access bits say which. Id 9, for example, has
    // only kGetInt, so 239 is refused here before the instance is looked up.
    if (!x.parameter || (x.parameter->access & access) == 0)
        return false;
    x.instance = GetApp()->GetInstance(a[1].GetInt(), a[2].GetInt());
    x.effect = x.instance ? x.instance->GetParticleEffect() : nullptr;
    x.index = a[3].GetInt();
    x.object = x.effect ? x.effect->GetObject(x.index) : nullptr;
    x.element = a[4].GetInt();
    return x.object != nullptr;
}

bool IsSwitch(int element)
{
    return element >= 0 && element < kKeyListCount;
}

// The length of the model's motion entry the object plays, found by the
// entry's own name; 0 without one.
std::int32_t MotionLength(const SAddressed& x)
{
    const common::CCountedRef<CPolyData> model = GetApp()->GetEffectObjectModel(*x.effect, *x.object);
    if (!model)
        return 0;
    // The first entry of that name counts. An entry from frame 10 to frame 40 gives 30, the
    // distance between the two and not the number of frames including both ends.
    for (const SPolyMotionEntry& entry : model->GetMotionEntries()) {
        if (entry.name == x.object->motion)
            return static_cast<std::int32_t>(entry.frameEnd - entry.frameStart);
    }
    return 0;
}

// The row's field is a variant whose type tells where the value lives. The visitor picks the
// branch at compile time, and a kind that holds no int answers false. Branches that can fail
// return on their own, the others fall through to the final true.
bool ReadInt(const SAddressed& x, std::int32_t& value)
{
    const O& o = *x.object;
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, std::int32_t O::*>) {
                value = o.*field;
            } else if constexpr (kIs<F, bool O::*>) {
                value = (o.*field) ? 1 : 0;
            } else if constexpr (kIs<F, IntRange O::*>) {
                // Only the first int of the pair; the second is read by 244 through RangeOf.
                value = (o.*field).value;
            } else if constexpr (kIs<F, SEditorFlag>) {
                value = o.editorFlags[static_cast<std::size_t>(field.index)] ? 1 : 0;
            } else if constexpr (kIs<F, SSwitchField>) {
                if (!IsSwitch(x.element))
                    return false;
                value = o.keyListEnabled[static_cast<std::size_t>(x.element)];
            } else if constexpr (kIs<F, SKeyField>) {
                switch (field.operation) {
                case EKeyOperation::Count: value = GetKeyCount(o, field.list); return true;
                case EKeyOperation::Frame: return GetKeyFrame(o, field.list, x.element, value);
                case EKeyOperation::Type: return GetKeyType(o, field.list, x.element, value);
                // Insert and Remove are actions with nothing to read, and a key's floats go
                // through ReadFloat.
                default: return false;
                }
            } else if constexpr (kIs<F, EComputed>) {
                std::int32_t first = 0;
                std::int32_t last = 0;
                switch (field) {
                case EComputed::FirstFrame:
                case EComputed::LastFrame:
                    o.GetFrameRange(first, last);
                    // Both ends come from one call, and the id decides which is handed out.
                    value = field == EComputed::FirstFrame ? first : last;
                    return true;
                case EComputed::MotionCount: value = GetApp()->GetEffectObjectMotionCount(*x.effect, o); return true;
                case EComputed::MotionLength: value = MotionLength(x); return true;
                default: return false;
                }
            } else {
                return false;
            }
            return true;
        },
        x.parameter->field);
}

// A value the effect text could not write is refused: every effect a
// script builds can be saved.
bool IsWritable(const SEffectParameter& parameter, std::int32_t value)
{
    // Rows without words take any number. A row with words takes only a value that has a word, so
    // an unlisted blend type or key interpolation is refused.
    return parameter.words.empty() || effectenums::WordOf(parameter.words, value) != nullptr;
}

bool StoreInt(SAddressed& x, std::int32_t value)
{
    // Tested before the visit, so a refused value changes nothing in the object.
    if (!IsWritable(*x.parameter, value))
        return false;
    O& o = *x.object;
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, std::int32_t O::*>) {
                o.*field = value;
            } else if constexpr (kIs<F, bool O::*>) {
                // Any value but 0 counts as true, so a script that stores 5 reads back 1.
                o.*field = value != 0;
            } else if constexpr (kIs<F, IntRange O::*>) {
                (o.*field).value = value;
            } else if constexpr (kIs<F, SEditorFlag>) {
                o.editorFlags[static_cast<std::size_t>(field.index)] = value != 0;
            } else if constexpr (kIs<F, SSwitchField>) {
                if (!IsSwitch(x.element))
                    return false;
                // The number is stored as given, without the test against 0 that the bool fields
                // get.
                o.keyListEnabled[static_cast<std::size_t>(x.element)] = value;
            } else if constexpr (kIs<F, SKeyField>) {
                switch (field.operation) {
                case EKeyOperation::Frame: return SetKeyFrame(o, field.list, x.element, value);
                case EKeyOperation::Type: return SetKeyType(o, field.list, x.element, value);
                // For these two the value argument is the frame and the element is not used. Both
                // answer true whatever the list held, so removing at a frame without a key still
                // counts as an edit.
                case EKeyOperation::Insert: InsertKeyAt(o, field.list, value); return true;
                case EKeyOperation::Remove: RemoveKeyAt(o, field.list, value); return true;
                default: return false;
                }
            } else {
                return false;
            }
            return true;
        },
        x.parameter->field);
}

bool ReadFloat(const SAddressed& x, float& value)
{
    // Not const, unlike in ReadInt, because Component hands out a changeable reference even for
    // reading.
    O& o = *x.object;
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, float O::*>) {
                value = o.*field;
            } else if constexpr (kIs<F, FloatRange O::*>) {
                value = (o.*field).value;
            } else if constexpr (kIs<F, SComponentField<math3d::S3D>> || kIs<F, SComponentField<math3d::SFloat4>>) {
                value = Component(o.*(field.field), field.component);
            } else if constexpr (kIs<F, SKeyField>) {
                // A key list row also covers counts, frames and types, so the operation is tested
                // before the key is looked up.
                return field.operation == EKeyOperation::Float &&
                       GetKeyFloat(o, field.list, x.element, field.component, value);
            } else if constexpr (kIs<F, EComputed>) {
                // The position is the one at the frame the instance's motion clock stands on now,
                // so the same id can give another value as the instance plays.
                const SEffectPosition at = o.GetPositionAt(x.instance->GetMotionClock().frame);
                switch (field) {
                case EComputed::PositionX: value = at.x; return true;
                case EComputed::PositionY: value = at.y; return true;
                case EComputed::PositionZ: value = at.z; return true;
                default: return false;
                }
            } else {
                return false;
            }
            return true;
        },
        x.parameter->field);
}

// The counterpart of ReadFloat without the computed positions: they are worked out from the object
// and have no field to store into.
bool StoreFloat(SAddressed& x, float value)
{
    O& o = *x.object;
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, float O::*>) {
                o.*field = value;
            } else if constexpr (kIs<F, FloatRange O::*>) {
                (o.*field).value = value;
            } else if constexpr (kIs<F, SComponentField<math3d::S3D>> || kIs<F, SComponentField<math3d::SFloat4>>) {
                Component(o.*(field.field), field.component) = value;
            } else if constexpr (kIs<F, SKeyField>) {
                // The key index comes from the script, the component from the row. Id 92, for
                // example, is component 1 of the position keys, which is y.
                return field.operation == EKeyOperation::Float &&
                       SetKeyFloat(o, field.list, x.element, field.component, value);
            } else {
                return false;
            }
            return true;
        },
        x.parameter->field);
}

bool ReadString(const SAddressed& x, std::string& value)
{
    const O& o = *x.object;
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, std::string O::*>) {
                value = o.*field;
            } else if constexpr (kIs<F, SNameField>) {
                value = o.name;
            } else if constexpr (kIs<F, EComputed>) {
                // The element is a motion entry's index here and is tested against the count
                // before the name is asked for. A model with two entries has names for 0 and 1,
                // and 2 answers false.
                if (field != EComputed::MotionName || x.element < 0 ||
                    x.element >= GetApp()->GetEffectObjectMotionCount(*x.effect, o))
                    return false;
                value = GetApp()->GetEffectObjectMotionName(*x.effect, o, x.element);
            } else {
                return false;
            }
            return true;
        },
        x.parameter->field);
}

bool StoreString(SAddressed& x, const std::string& value)
{
    return std::visit(
        [&](const auto& field) {
            using F = decltype(field);
            if constexpr (kIs<F, std::string O::*>) {
                x.object->*field = value;
                return true;
            } else if constexpr (kIs<F, SNameField>) {
                // A name is not written into the object here. The effect renames by index, and its
                // answer becomes the result of the call.
                return x.effect->RenameObject(x.index, value);
            } else {
                return false;
            }
        },
        x.parameter->field);
}

// The random range of a range parameter, and the second int of the life.
template <class Range>
Range* RangeOf(const SAddressed& x)
{
    // get_if gives null when the row holds another kind of field, which makes the calling function
    // answer false. It gives a pointer to a member pointer, hence the two stars below. Address
    // must have succeeded first, as the object is used without a test.
    if (const auto* field = std::get_if<Range O::*>(&x.parameter->field))
        return &(x.object->**field);
    return nullptr;
}

// Every successful set is an edit of the effect.
void Counted(CHLLValue& result, SAddressed& x, bool written)
{
    // x arrives by reference and the caller's Address call has run by the time this body starts,
    // so the effect is set whenever written is true. A failed set leaves the count alone and never
    // touches the effect, which may be null.
    if (written)
        x.effect->IncrementChangeCount();
    result.SetBool(written);
}

void GetInt(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SAddressed x;
    std::int32_t value = 0;
    bool read = false;
    // 238 reads the value itself, 244 the second int of a range. For id 17 they give the life's
    // value and its range; for id 5 only 238 answers, as that row lacks the bit for a second int.
    if (number == 238) {
        read = Address(a, kGetInt, x) && ReadInt(x, value);
    } else if (const IntRange* life = Address(a, kGetSecondInt, x) ? RangeOf<IntRange>(x) : nullptr) {
        value = life->range;
        read = true;
    }
    // The script's variable is written only after a successful read, so a failure does not
    // overwrite it with the 0 set above.
    if (read)
        partsengine::script::WriteInt(a[5], value);
    result.SetBool(read);
}

void SetInt(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SAddressed x;
    const std::int32_t value = a[5].GetInt();
    // Address has to come first in the chain, because StoreInt uses the parameter and the object
    // without testing them.
    if (number == 239) {
        Counted(result, x, Address(a, kSetInt, x) && StoreInt(x, value));
        return;
    }
    // The short circuit matters: RangeOf runs only on an address that was found, and life is null
    // in either case of failure.
    IntRange* life = Address(a, kSetSecondInt, x) ? RangeOf<IntRange>(x) : nullptr;
    if (life)
        life->range = value;
    Counted(result, x, life != nullptr);
}

void GetFloat(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SAddressed x;
    float value = 0.0f;
    bool read = false;
    if (number == 240) {
        // 246 reads the width next to the value that 240 reads. For id 44 those are the range and
        // the value of speed. A plain float such as id 53 has no range bit and answers false.
        read = Address(a, kGetFloat, x) && ReadFloat(x, value);
    } else if (const FloatRange* range = Address(a, kGetRange, x) ? RangeOf<FloatRange>(x) : nullptr) {
        value = range->range;
        read = true;
    }
    if (read)
        partsengine::script::WriteFloat(a[5], value);
    result.SetBool(read);
}

void SetFloat(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SAddressed x;
    const float value = a[5].GetFloat();
    if (number == 241) {
        Counted(result, x, Address(a, kSetFloat, x) && StoreFloat(x, value));
        return;
    }
    // Only the range changes here; the value beside it stays as 241 left it.
    FloatRange* range = Address(a, kSetRange, x) ? RangeOf<FloatRange>(x) : nullptr;
    if (range)
        range->range = value;
    Counted(result, x, range != nullptr);
}

void GetString(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    SAddressed x;
    std::string value;
    // The three steps run left to right and stop at the first failure. Unlike the number getters,
    // the answer of the write to the script's variable counts as well.
    result.SetBool(Address(a, kGetString, x) && ReadString(x, value) && partsengine::script::WriteString(a[5], value));
}

void SetString(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    SAddressed x;
    Counted(result, x, Address(a, kSetString, x) && StoreString(x, a[5].GetString()));
}

} // namespace

void FillEffectObjectParameters(VuzaHandlerTable& handlers)
{
    // Each pair shares one function that compares only against the lower number and takes any
    // other for the range form: 238 with 244, 239 with 245, 240 with 246 and 241 with 247.
    handlers[238] = GetInt;
    handlers[244] = GetInt;
    handlers[239] = SetInt;
    handlers[245] = SetInt;
    handlers[240] = GetFloat;
    handlers[246] = GetFloat;
    handlers[241] = SetFloat;
    handlers[247] = SetFloat;
    handlers[242] = GetString;
    handlers[243] = SetString;
}

} // namespace sealengine
