/*
 * Keeps the lookups and the UID bookkeeping of an effect's object list. Folder membership is
 * stored as a UID while access goes by position, so IndexOfUID turns a UID into an index and
 * GetObject turns an index into a pointer, with -1 passing through as null. NextUID supplies the
 * free values that RepairUIDs hands to duplicates.
 */
#include "engine3d/particles/ParticleEffect.h"

#include <climits>
#include <set>
#include <utility>

namespace sealengine {

CParticleEffect::CParticleEffect(std::string name, std::string path) : m_name(std::move(name)), m_path(std::move(path))
{
}

void CParticleEffect::Clear()
{
    m_sound.Release();
    m_objects.clear();
    m_loopStartFrame = -1;
    m_loopEndFrame = -1;
}

bool CParticleEffect::GetLoopFrames(std::int32_t& start, std::int32_t& end) const
{
    // One unset frame is enough to report no loop: start 10 with end -1 gives -1, -1 and false.
    if (m_loopStartFrame == -1 || m_loopEndFrame == -1) {
        start = -1;
        end = -1;
        return false;
    }
    start = m_loopStartFrame;
    end = m_loopEndFrame;
    return true;
}

void CParticleEffect::GetFrameRange(std::int32_t& first, std::int32_t& last) const
{
    // Starting from crossed extremes lets the first object replace both: ranges 5 to 20 and -3 to
    // 10 give -3 and 20.
    first = INT_MAX;
    last = INT_MIN;
    for (const CParticleEffectObject& object : m_objects) {
        std::int32_t objectFirst = 0;
        std::int32_t objectLast = 0;
        object.GetFrameRange(objectFirst, objectLast);
        if (objectFirst < first)
            first = objectFirst;
        if (objectLast > last)
            last = objectLast;
    }
    if (first == INT_MAX)
        first = 0;
    if (last == INT_MIN)
        last = 0;
}

CParticleEffectObject* CParticleEffect::GetObject(int index)
{
    // The pointer leads into m_objects, so it must not be kept across an insertion, deletion or
    // move.
    return index >= 0 && index < GetObjectCount() ? &m_objects[static_cast<std::size_t>(index)] : nullptr;
}

const CParticleEffectObject* CParticleEffect::GetObject(int index) const
{
    return index >= 0 && index < GetObjectCount() ? &m_objects[static_cast<std::size_t>(index)] : nullptr;
}

CParticleEffectObject* CParticleEffect::FindObjectByUID(std::int32_t uid)
{
    return GetObject(IndexOfUID(uid));
}

int CParticleEffect::IndexOfUID(std::int32_t uid) const
{
    for (int i = 0; i < GetObjectCount(); ++i) {
        if (m_objects[static_cast<std::size_t>(i)].uid == uid)
            return i;
    }
    return -1;
}

int CParticleEffect::FindObjectIndexByName(const std::string& name) const
{
    for (int i = 0; i < GetObjectCount(); ++i) {
        if (m_objects[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return -1;
}

std::int32_t CParticleEffect::NextUID() const
{
    // Negative UIDs never raise the start value: -5 and -2 give 1.
    std::int32_t largest = 0;
    for (const CParticleEffectObject& object : m_objects) {
        if (object.uid > largest)
            largest = object.uid;
    }
    if (largest < INT_MAX)
        return largest + 1;
    // Adding one would wrap onto UIDs in use; there are fewer objects than
    // non-negative ints, so a free one exists.
    std::set<std::int32_t> used;
    for (const CParticleEffectObject& object : m_objects)
        used.insert(object.uid);
    std::int32_t uid = 0;
    while (used.count(uid) != 0)
        ++uid;
    return uid;
}

void CParticleEffect::RepairUIDs()
{
    std::set<std::int32_t> seen;
    for (CParticleEffectObject& object : m_objects) {
        // NextUID looks at the whole list, so the new UID can't clash with an object further on:
        // 3, 3, 4 becomes 3, 5, 4.
        if (!seen.insert(object.uid).second) {
            object.uid = NextUID();
            seen.insert(object.uid);
        }
    }
}

} // namespace sealengine
