#pragma once

#include "engine3d/particles/ParticleEffectObject.h"

#include <cstdint>

namespace sealengine {

// The effect editor's edits of an object's key lists, each list picked by
// its number. Keys are picked by index; a bad index or float component
// answers false and changes nothing.
int GetKeyCount(const CParticleEffectObject& object, EKeyList list);
bool GetKeyFrame(const CParticleEffectObject& object, EKeyList list, int key, std::int32_t& frame);
bool GetKeyType(const CParticleEffectObject& object, EKeyList list, int key, std::int32_t& type);
bool GetKeyFloat(const CParticleEffectObject& object, EKeyList list, int key, int component, float& value);
// The list is sorted by frame again afterwards; keys of equal frames may
// change places.
bool SetKeyFrame(CParticleEffectObject& object, EKeyList list, int key, std::int32_t frame);
bool SetKeyType(CParticleEffectObject& object, EKeyList list, int key, std::int32_t type);
bool SetKeyFloat(CParticleEffectObject& object, EKeyList list, int key, int component, float value);
// A new key at the frame: the list's default of type 1 in an empty list or
// before the first key; otherwise, behind the last key not after the
// frame, that key's type with its values moved linearly towards the next
// key's (copied when it is the last).
void InsertKeyAt(CParticleEffectObject& object, EKeyList list, std::int32_t frame);
// The first key of the frame goes; none there changes nothing.
void RemoveKeyAt(CParticleEffectObject& object, EKeyList list, std::int32_t frame);

} // namespace sealengine
