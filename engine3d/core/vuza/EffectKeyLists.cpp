/*
 * Reads and edits the keyframe lists of one effect object, whatever kind of key a list holds.
 * Visit turns the list number into the matching vector and hands it to a generic lambda, KeyAt
 * turns an index into a key or null, and KeyFloat turns a component number into one of that key's
 * floats. The lists are kept in ascending frame order, which Insert relies on for its search:
 * SetKeyFrame sorts again after a change, while inserting and removing keep the order. A failed
 * read leaves the caller's output variable as it was.
 */
#include "engine3d/core/vuza/EffectKeyLists.h"

#include <algorithm>
#include <vector>

namespace sealengine {

namespace {

// The floats of each key kind, by component; null past the last.
float* KeyFloat(SPositionKey& key, int c)
{
    // The order of the addresses fixes the component numbers that scripts reach through the
    // parameter table, so a reorder would change what the ids mean.
    float* floats[] = {&key.x, &key.y, &key.z, &key.revolutionRadius, &key.revolutionAngle};
    return c >= 0 && c < 5 ? floats[c] : nullptr;
}

float* KeyFloat(SFloatKey& key, int c)
{
    return c == 0 ? &key.value : nullptr;
}

float* KeyFloat(SRotationKey& key, int c)
{
    float* floats[] = {&key.x, &key.y, &key.z};
    return c >= 0 && c < 3 ? floats[c] : nullptr;
}

float* KeyFloat(SColorKey& key, int c)
{
    float* floats[] = {&key.value.x, &key.value.y, &key.value.z, &key.value.w};
    return c >= 0 && c < 4 ? floats[c] : nullptr;
}

// A new key's values: sizes and alpha 1, the multiply colours white,
// everything else 0.
template <class Key>
Key DefaultKey(EKeyList list)
{
    Key key{};
    key.interpolation = kInterpolateLinear;
    const bool ones = list == kListSize || list == kListSizeX || list == kListSizeY || list == kListSizeZ ||
                      list == kListAlpha || list == kListMultiplyColour || list == kListParticleMultiplyColour;
    // The null that KeyFloat gives past the last component ends the loop, so one template fits
    // keys of one, three, four or five floats.
    for (int c = 0; float* value = KeyFloat(key, c); ++c)
        *value = ones ? 1.0f : 0.0f;
    return key;
}

// Calls f with the list's keys and its number.
template <class Object, class F>
decltype(auto) Visit(Object& object, EKeyList list, F&& f)
{
    // The lambda is compiled once for each key type and must return the same type for all of them.
    // A number without a case of its own lands in the particle add colour list.
    switch (list) {
    case kListPosition: return f(object.positionKeys);
    case kListSize: return f(object.sizeKeys);
    case kListSizeX: return f(object.sizeXKeys);
    case kListSizeY: return f(object.sizeYKeys);
    case kListSizeZ: return f(object.sizeZKeys);
    case kListRotation: return f(object.rotationKeys);
    case kListAlpha: return f(object.alphaKeys);
    case kListMultiplyColour: return f(object.multiplyColourKeys);
    case kListAddColour: return f(object.addColourKeys);
    case kListParticleMultiplyColour: return f(object.particleMultiplyColourKeys);
    default: return f(object.particleAddColourKeys);
    }
}

template <class Keys>
auto* KeyAt(Keys& keys, int key)
{
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // The pointer goes stale once the vector grows, shrinks or is sorted.
    return key >= 0 && static_cast<std::size_t>(key) < keys.size() ? &keys[static_cast<std::size_t>(key)] : nullptr;
}

template <class Key>
void Insert(std::vector<Key>& keys, EKeyList list, std::int32_t frame)
{
    if (keys.empty() || frame < keys.front().frame) {
        Key key = DefaultKey<Key>(list);
        key.frame = frame;
        keys.insert(keys.begin(), key);
        return;
    }
    // The last key not after the frame; a key of the same frame goes first.
    const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](std::int32_t f, const Key& key) { return f < key.frame; });
    // The first branch has ruled out an empty list and a frame before the first key, so next is
    // past the beginning and next - 1 is valid. The key is copied with its interpolation type.
    Key key = *(next - 1);
    if (next != keys.end()) {
        Key after = *next;
        // The differences are taken in double, which holds every 32-bit int exactly, so far apart
        // frames cannot overflow. The divisor is above 0, as next is strictly later than the
        // frame. With keys at 10 (value 2) and 30 (value 6), frame 15 gives t = 5 / 20 = 0.25 and
        // the value 2 + 4 * 0.25 = 3.
        const float t = static_cast<float>(static_cast<double>(frame) - key.frame) /
                        static_cast<float>(static_cast<double>(after.frame) - key.frame);
        for (int c = 0; float* value = KeyFloat(key, c); ++c)
            *value += (*KeyFloat(after, c) - *value) * t;
    }
    key.frame = frame;
    // Inserting before next puts the new key behind all keys of the same frame and keeps the list
    // sorted.
    keys.insert(next, key);
}

} // namespace

int GetKeyCount(const CParticleEffectObject& object, EKeyList list)
{
    return Visit(object, list, [](const auto& keys) { return static_cast<int>(keys.size()); });
}

bool GetKeyFrame(const CParticleEffectObject& object, EKeyList list, int key, std::int32_t& frame)
{
    return Visit(object, list, [&](const auto& keys) {
        const auto* found = KeyAt(keys, key);
        if (found)
            frame = found->frame;
        return found != nullptr;
    });
}

bool GetKeyType(const CParticleEffectObject& object, EKeyList list, int key, std::int32_t& type)
{
    return Visit(object, list, [&](const auto& keys) {
        const auto* found = KeyAt(keys, key);
        if (found)
            type = found->interpolation;
        return found != nullptr;
    });
}

bool GetKeyFloat(const CParticleEffectObject& object, EKeyList list, int key, int component, float& value)
{
    return Visit(object, list, [&](const auto& keys) {
        const auto* found = KeyAt(keys, key);
        if (!found)
            return false;
        // KeyFloat takes a changeable key, but the object is const here, so the component is read
        // from a copy.
        auto copy = *found;
        const float* read = KeyFloat(copy, component);
        if (read)
            value = *read;
        return read != nullptr;
    });
}

bool SetKeyFrame(CParticleEffectObject& object, EKeyList list, int key, std::int32_t frame)
{
    return Visit(object, list, [&](auto& keys) {
        auto* found = KeyAt(keys, key);
        if (!found)
            return false;
        found->frame = frame;
        // The sort can give the key a new index. With frames 0, 10, 20, moving key 0 to 15 gives
        // 10, 15, 20 and the key is now number 1, so a caller must look it up again before further
        // edits.
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
        return true;
    });
}

bool SetKeyType(CParticleEffectObject& object, EKeyList list, int key, std::int32_t type)
{
    return Visit(object, list, [&](auto& keys) {
        auto* found = KeyAt(keys, key);
        if (found)
            found->interpolation = type;
        return found != nullptr;
    });
}

bool SetKeyFloat(CParticleEffectObject& object, EKeyList list, int key, int component, float value)
{
    return Visit(object, list, [&](auto& keys) {
        auto* found = KeyAt(keys, key);
        float* written = found ? KeyFloat(*found, component) : nullptr;
        if (written)
            *written = value;
        return written != nullptr;
    });
}

void InsertKeyAt(CParticleEffectObject& object, EKeyList list, std::int32_t frame)
{
    Visit(object, list, [&](auto& keys) { Insert(keys, list, frame); });
}

void RemoveKeyAt(CParticleEffectObject& object, EKeyList list, std::int32_t frame)
{
    Visit(object, list, [&](auto& keys) {
        const auto found =
            std::find_if(keys.begin(), keys.end(), [frame](const auto& key) { return key.frame == frame; });
        if (found != keys.end())
            keys.erase(found);
    });
}

} // namespace sealengine
