#pragma once

#include "parts/flat/FlatEmitterData.h"
#include "parts/flat/FlatKeyData.h"

#include <cstdint>
#include <span>
#include <string>

// The named fields of a graphic key and of an emitter, as merel-flat's
// descriptions set them and its dump prints them: one list each, so that
// what a description can say and what the dump shows stay the same.
namespace flattool {

enum class EFieldKind { Float, Int, Flag, Text };

template <class T>
struct SField {
    const char* name;
    EFieldKind kind;
    // The field in a record: a float, int32, bool or std::string by kind.
    void* (*at)(T& record);

    float& Float(T& r) const { return *static_cast<float*>(at(r)); }
    std::int32_t& Int(T& r) const { return *static_cast<std::int32_t*>(at(r)); }
    bool& Flag(T& r) const { return *static_cast<bool*>(at(r)); }
    std::string& Text(T& r) const { return *static_cast<std::string*>(at(r)); }
    // The value as text: floats with up to 9 significant digits.
    std::string Format(const T& r) const;
};

std::span<const SField<partsengine::CFlatKeyDataGraphic>> GraphicKeyFields();
std::span<const SField<partsengine::SFlatEmitterValues>> EmitterFields();

} // namespace flattool
