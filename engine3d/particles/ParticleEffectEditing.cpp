// The effect editor's operations on the object list. Each checks all its
// indices first and changes nothing when one is bad, so that an editor's
// failed call never leaves an effect half changed.
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/formatter/FormatString.h"

#include <set>
#include <utility>

namespace sealengine {

namespace {

// The objects at indices first .. last - 1 that are not listed, appended
// to out in order.
void AppendUnlisted(const std::vector<CParticleEffectObject>& objects, std::size_t first, std::size_t last,
                    const std::set<int>& listed, std::vector<CParticleEffectObject>& out)
{
    for (std::size_t i = first; i < last; ++i) {
        if (listed.count(static_cast<int>(i)) == 0)
            out.push_back(objects[i]);
    }
}

} // namespace

// The order of first appearance is kept, so 4, 1, 4 becomes 4, 1. After a failure unique may hold
// the indices that came before the bad one, so it is only meaningful when the result is true.
bool CParticleEffect::CollectIndices(const std::vector<int>& indices, std::vector<int>& unique) const
{
    std::set<int> seen;
    unique.clear();
    for (const int index : indices) {
        if (index < 0 || index >= GetObjectCount())
            return false;
        if (seen.insert(index).second)
            unique.push_back(index);
    }
    return true;
}

bool CParticleEffect::InsertNewObject(int position)
{
    // A position equal to the count is valid and inserts at the end.
    if (position < 0 || position > GetObjectCount())
        return false;
    CParticleEffectObject object;
    object.uid = NextUID();
    // The number comes from the count, not from the position: with 4 objects the new one is
    // Object005.
    object.name = FormatString("Object%03d", GetObjectCount() + 1);
    m_objects.insert(m_objects.begin() + position, std::move(object));
    ++m_changeCount;
    return true;
}

bool CParticleEffect::DeleteObjects(const std::vector<int>& indices)
{
    std::vector<int> unique;
    if (!CollectIndices(indices, unique))
        return false;
    const std::set<int> listed(unique.begin(), unique.end());
    // The UIDs have to be gathered while the folders are still in m_objects, since the kept list
    // no longer contains them.
    std::set<std::int32_t> deletedFolders;
    for (const int index : listed) {
        const CParticleEffectObject& object = m_objects[static_cast<std::size_t>(index)];
        if (object.kind == kObjectFolder)
            deletedFolders.insert(object.uid);
    }
    std::vector<CParticleEffectObject> kept;
    // The subtraction can't go below zero, because listed holds distinct indices that are all in
    // range.
    kept.reserve(m_objects.size() - listed.size());
    AppendUnlisted(m_objects, 0, m_objects.size(), listed, kept);
    // A folder's members outlive it at the top level.
    for (CParticleEffectObject& object : kept) {
        if (object.parentFolderUID != -1 && deletedFolders.count(object.parentFolderUID) != 0)
            object.parentFolderUID = -1;
    }
    m_objects = std::move(kept);
    ++m_changeCount;
    return true;
}

// Builds the new list from three runs: the unlisted objects up to after, the listed ones in the
// order given, then the remaining unlisted ones. With A B C D, after 2 and indices 3, 0 the result
// is B C D A.
bool CParticleEffect::MoveObjects(int after, const std::vector<int>& indices)
{
    // An empty list has to stop here, because moved.front() below needs at least one object.
    if (m_objects.empty())
        return false;
    std::vector<int> unique;
    if (!CollectIndices(indices, unique))
        return false;
    const int count = GetObjectCount();
    if (after < -1)
        after = -1;
    // The folder joined is that of the object at after. Behind a folder object this means the
    // folder's own parent, not the folder itself; at the front or past the end it is the top
    // level.
    const std::int32_t target = after < count ? (after >= 0 ? m_objects[static_cast<std::size_t>(after)].parentFolderUID : -1) : -1;
    // The number of old positions that belong before the moved objects: with 5 objects, after 2
    // gives 3, after 9 gives 5 and after -1 gives 0.
    const std::size_t split = static_cast<std::size_t>((after < count ? after : count - 1) + 1);
    const std::set<int> listed(unique.begin(), unique.end());
    // Membership is recorded by UID, so the test for a folder that moves along needs UIDs rather
    // than indices.
    std::set<std::int32_t> listedUIDs;
    for (const int index : unique)
        listedUIDs.insert(m_objects[static_cast<std::size_t>(index)].uid);

    std::vector<CParticleEffectObject> moved;
    moved.reserve(m_objects.size());
    AppendUnlisted(m_objects, 0, split, listed, moved);
    for (const int index : unique) {
        CParticleEffectObject object = m_objects[static_cast<std::size_t>(index)];
        // An object moved without its folder joins the folder it is dropped
        // into; one moved together with its folder stays in it.
        if (object.kind != kObjectFolder && object.parentFolderUID != -1 &&
            listedUIDs.count(object.parentFolderUID) == 0)
            object.parentFolderUID = target;
        moved.push_back(std::move(object));
    }
    AppendUnlisted(m_objects, split, m_objects.size(), listed, moved);

    // Members must follow their folder or a fellow member.
    moved.front().parentFolderUID = -1;
    // The pass must run front to back, since it compares with parents already corrected. If two
    // members of folder 7 follow a top-level object with another UID, the first is cleared, and
    // the second then finds no fellow member before it and is cleared too.
    for (std::size_t i = 1; i < moved.size(); ++i) {
        CParticleEffectObject& object = moved[i];
        const CParticleEffectObject& previous = moved[i - 1];
        if (object.parentFolderUID != -1 && object.parentFolderUID != previous.parentFolderUID &&
            object.parentFolderUID != previous.uid)
            object.parentFolderUID = -1;
    }
    m_objects = std::move(moved);
    ++m_changeCount;
    return true;
}

bool CParticleEffect::MoveObjectsIntoFolder(int folder, const std::vector<int>& indices)
{
    const CParticleEffectObject* folderObject = GetObject(folder);
    if (!folderObject || folderObject->kind != kObjectFolder)
        return false;
    std::vector<int> unique;
    if (!CollectIndices(indices, unique))
        return false;
    const std::set<int> listed(unique.begin(), unique.end());
    // A folder listed among its own members would become its own parent and make its chain loop.
    if (listed.count(folder) != 0)
        return false;
    const std::int32_t folderUID = folderObject->uid;
    // The folder closes the first run, so the moved objects land between it and what followed it:
    // with A F C D, folder 1 and indices 3, 0 the result is F D A C.
    const std::size_t split = static_cast<std::size_t>(folder) + 1;

    std::vector<CParticleEffectObject> moved;
    moved.reserve(m_objects.size());
    AppendUnlisted(m_objects, 0, split, listed, moved);
    for (const int index : unique) {
        moved.push_back(m_objects[static_cast<std::size_t>(index)]);
        // The parent is set whatever the object's kind, so a listed folder becomes nested and its
        // members still point to it.
        moved.back().parentFolderUID = folderUID;
    }
    AppendUnlisted(m_objects, split, m_objects.size(), listed, moved);
    m_objects = std::move(moved);
    ++m_changeCount;
    return true;
}

bool CParticleEffect::RenameObject(int index, const std::string& newName)
{
    CParticleEffectObject* renamed = GetObject(index);
    if (!renamed)
        return false;
    const std::string oldName = renamed->name;
    for (CParticleEffectObject& object : m_objects) {
        // These are the fields that follow a rename; another field that refers to an object by
        // name would have to join them. The renamed object is visited too, so its references to
        // itself stay intact.
        for (std::string* reference : {&object.referenceEmitter, &object.goalEmitterName, &object.targetName}) {
            if (*reference == oldName)
                *reference = newName;
        }
    }
    renamed->name = newName;
    return true;
}

bool CParticleEffect::CheckFolderChain(int index,
                                       const std::function<bool(const CParticleEffectObject&)>& predicate) const
{
    if (!GetObject(index))
        return false;
    // The bound ends a looping chain with true if the predicate held throughout: two folders that
    // are each other's parent get three checks in all.
    for (int steps = 0; steps <= GetObjectCount(); ++steps) {
        const CParticleEffectObject* object = GetObject(index);
        if (!object)
            return true;
        if (!predicate(*object))
            return false;
        if (object->parentFolderUID == -1)
            return true;
        // A parent UID that no object has gives -1, which the next step treats as the end of the
        // chain, not as a failure.
        index = IndexOfUID(object->parentFolderUID);
    }
    return true;
}

} // namespace sealengine
