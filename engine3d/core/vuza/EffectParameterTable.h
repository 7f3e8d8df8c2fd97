#pragma once

#include "engine3d/particles/ParticleEffectObject.h"

#include <cstdint>
#include <span>
#include <variant>

namespace sealengine {

// The parameters of an effect object as the editing functions address them:
// one row per parameter id, naming the field, the effect text's key for it,
// which functions read and write it, and what the element argument picks.

// Which functions serve a parameter.
enum EEffectAccess : std::uint16_t {
    kGetInt = 1 << 0,      // 238
    kSetInt = 1 << 1,      // 239
    kGetFloat = 1 << 2,    // 240
    kSetFloat = 1 << 3,    // 241
    kGetString = 1 << 4,   // 242
    kSetString = 1 << 5,   // 243
    kGetSecondInt = 1 << 6, // 244
    kSetSecondInt = 1 << 7, // 245
    kGetRange = 1 << 8,    // 246
    kSetRange = 1 << 9,    // 247
};

// What the element argument picks.
enum class EEffectElement : std::uint8_t {
    None,
    Switch,      // an entry of the key lists' switches
    Key,         // a key of the row's list
    MotionEntry, // a motion entry of the object's model
};

// A component of a vector or curve field.
template <class T>
struct SComponentField {
    T CParticleEffectObject::*field;
    int component;
};

// An operation on one of the key lists; the component picks a key's float.
enum class EKeyOperation : std::uint8_t { Count, Frame, Type, Float, Insert, Remove };
struct SKeyField {
    EKeyList list;
    EKeyOperation operation;
    int component;
};

// What the object does not store but the editor reads.
enum class EComputed : std::uint8_t {
    FirstFrame,
    LastFrame,
    MotionCount,
    MotionName,
    MotionLength,
    PositionX,
    PositionY,
    PositionZ,
};

// The object's name: a new one renames every reference to it as well.
struct SNameField {};
// One of the editor's flags.
struct SEditorFlag {
    int index;
};
// The switches of the key lists.
struct SSwitchField {};

using EffectField =
    std::variant<std::int32_t CParticleEffectObject::*, bool CParticleEffectObject::*, float CParticleEffectObject::*,
                 FloatRange CParticleEffectObject::*, IntRange CParticleEffectObject::*,
                 std::string CParticleEffectObject::*, SComponentField<math3d::S3D>, SComponentField<math3d::SFloat4>,
                 SNameField, SEditorFlag, SSwitchField, SKeyField, EComputed>;

struct SEffectParameter {
    std::int32_t id = 0;
    // The effect text's key of the field or its list; null for what the
    // text does not hold, "" for the name in the object's header.
    const char* key = nullptr;
    std::uint16_t access = 0;
    EEffectElement element = EEffectElement::None;
    EffectField field;
    // The words of an enumeration, which the effect text writes in place
    // of the number: a value outside them could not be saved. Empty for
    // the rest.
    std::span<const char* const> words;
};

// The row of the id; null for an id that names no parameter.
const SEffectParameter* FindEffectParameter(std::int32_t id);

} // namespace sealengine
