#pragma once

#include "engine3d/particles/ParticleEffectObject.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sealengine {

class CEffectTokenReader;

// A particle effect definition: its objects in file order (a folder's
// members follow it), two loop frames and the sound the loader attached.
// Only the sound is guarded: the loader fills a definition before anyone
// else sees it, and afterwards only the script library changes it.
class CParticleEffect {
public:
    CParticleEffect(std::string name, std::string path);
    CParticleEffect(const CParticleEffect&) = delete;
    CParticleEffect& operator=(const CParticleEffect&) = delete;

    // The ".3de" text. A read replaces the definition; what was read before
    // a failure stays. The written bytes are assigned only on success.
    bool ReadText(const std::uint8_t* text, std::size_t length);
    bool WriteText(std::vector<std::uint8_t>& out) const;

    // Drops the sound and every object; both loop frames unset.
    void Clear();
    // True with both frames when both are set; -1, -1 otherwise.
    bool GetLoopFrames(std::int32_t& start, std::int32_t& end) const;
    // The smallest first and largest last frame of the objects; 0, 0
    // without objects.
    void GetFrameRange(std::int32_t& first, std::int32_t& last) const;

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    CParticleEffectObject* GetObject(int index);
    const CParticleEffectObject* GetObject(int index) const;
    CParticleEffectObject* FindObjectByUID(std::int32_t uid);
    int IndexOfUID(std::int32_t uid) const;
    // The first object of exactly that name; -1 when none.
    int FindObjectIndexByName(const std::string& name) const;
    // One more than the largest UID (at least 0). Past the largest int, the
    // smallest UID from 0 on that no object has.
    std::int32_t NextUID() const;

    // Takes its own reference; the previous sound is released. Null is
    // allowed: no sound.
    void SetSound(IMemory* sound) { m_sound.Assign(sound); }
    // A reference of the caller's own.
    common::CInterfacePtr<IMemory> GetSound() const { return m_sound; }

    // Editing. Indices are positions in the object list. Each operation
    // checks every index it is given before it changes anything; an index
    // listed twice counts once.
    // A new object of all defaults before position (appended at the end).
    bool InsertNewObject(int position);
    // Removes exactly the listed objects; members of a removed folder move
    // to the top level.
    bool DeleteObjects(const std::vector<int>& indices);
    // Moves the listed objects behind the object at after (-1 or less: to
    // the front; at or past the end: to the end).
    bool MoveObjects(int after, const std::vector<int>& indices);
    // Makes the listed objects members of the folder and places them right
    // behind it.
    bool MoveObjectsIntoFolder(int folder, const std::vector<int>& indices);
    // Renames the object and every reference to its old name.
    bool RenameObject(int index, const std::string& newName);
    // True when the predicate holds for the object and every folder above
    // it. A chain that loops is followed no further than there are objects.
    bool CheckFolderChain(int index, const std::function<bool(const CParticleEffectObject&)>& predicate) const;

    const std::vector<CParticleEffectObject>& GetObjects() const { return m_objects; }
    std::int32_t GetLoopStartFrame() const { return m_loopStartFrame; }
    std::int32_t GetLoopEndFrame() const { return m_loopEndFrame; }
    void SetLoopStartFrame(std::int32_t frame) { m_loopStartFrame = frame; }
    void SetLoopEndFrame(std::int32_t frame) { m_loopEndFrame = frame; }
    int GetChangeCount() const { return m_changeCount; }
    void IncrementChangeCount() { ++m_changeCount; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }

private:
    bool ReadObject(CEffectTokenReader& reader);
    // The first of two objects with one UID keeps it; the other gets a new.
    void RepairUIDs();
    // The listed indices in list order, each once; false when one is out of
    // range.
    bool CollectIndices(const std::vector<int>& indices, std::vector<int>& unique) const;

    int m_changeCount = 0;
    std::vector<CParticleEffectObject> m_objects;
    std::int32_t m_loopStartFrame = -1;
    std::int32_t m_loopEndFrame = -1;
    common::CInterfacePtr<IMemory> m_sound;
    std::string m_name;
    std::string m_path;
};

} // namespace sealengine
