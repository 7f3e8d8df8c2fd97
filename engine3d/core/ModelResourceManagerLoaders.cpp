// The manager's shared models and motions, light blocks, effect sounds, and
// the definition texts scripts give while the game runs.
#include "engine3d/core/LightParamList.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/ConstMeshList.h"
#include "foundation/common/PathString.h"
#include "foundation/fileimage/FileImageAnalyser.h"

namespace sealengine {

std::string GetPolygonFilePath(const std::string& name)
{
    return AddBackslash(name) + GetFileName(name) + ".pol";
}

std::string GetMotionFilePath(const std::string& folder, const std::string& motion)
{
    return AddBackslash(folder) + motion + ".mot";
}

common::CCountedRef<CPolyData> CModelResourceManager::GetPolyData(const std::string& name, bool merge)
{
    // The name alone is the key and the lambda runs only when the cache has to create the entry.
    // The merge switch is not part of the key, so a cached model is returned as it was first
    // built, whatever a later caller passes.
    return m_polyCache.GetOrCreate(name, [&]() -> CPolyData* {
        const std::string path = GetPolygonFilePath(name);
        CResourceFileData file;
        if (!LoadFile(path, file) || !file.HasData())
            return nullptr;
        auto* data = new CPolyData(name, GetTextureCache(), &m_polyCache);
        // The holder stays in scope through Build, because only the bare tree pointer is passed
        // on.
        const SEXTree definitions = GetEXTree(name);
        if (data->Build(file.GetData(), file.GetSize(), definitions.tree, path, this, GetSurfaceFactory(), GetGraph(),
                        merge))
            return data;
        // Release drops the reference the new object started with, so a model that failed to build
        // does not leak.
        data->Release();
        return nullptr;
    });
}

common::CCountedRef<CConstMeshList> CModelResourceManager::GetConstMeshList(CPolyData& data, bool skinned,
                                                                          CSurfaceTextureCache* textures)
{
    // A model without a name is nobody's to share: its list lives while it
    // is held. Both forms lead the key, so that no model name can make one
    // form's key the other's.
    const std::string& name = data.GetKey();
    // For chara\hero the keys are skinned/chara\hero and rigid/chara\hero. An empty name gives an
    // empty key, which in turn leaves the list without an owning cache.
    const std::string key = name.empty() ? std::string() : (skinned ? "skinned/" : "rigid/") + name;
    CResourceCache<CConstMeshList>* owner = key.empty() ? nullptr : &m_meshListCache;
    const auto build = [&]() -> CConstMeshList* {
        auto* list = new CConstMeshList(key, owner);
        if (list->Build(data, skinned, textures))
            return list;
        list->Release();
        return nullptr;
    };
    // Attach takes over the reference build returns without adding another, so the list goes when
    // its last holder does. A null from a failed build becomes an empty reference.
    if (!owner)
        return common::CCountedRef<CConstMeshList>::Attach(build());
    return m_meshListCache.GetOrCreate(key, build);
}

common::CCountedRef<CMotionData> CModelResourceManager::GetMotionData(const std::string& folder,
                                                                      const std::string& motion)
{
    // Folder chara\hero with motion walk gives chara\hero/walk. ReapplyMotionDataEX looks the
    // motion up by the same form, so the two must change together.
    const std::string key = folder + "/" + motion;
    return m_motionCache.GetOrCreate(key, [&]() -> CMotionData* {
        CResourceFileData file;
        if (!LoadFile(GetMotionFilePath(folder, motion), file) || !file.HasData())
            return nullptr;
        auto* data = new CMotionData(key, &m_motionCache);
        // The definitions are the model's, that is the folder's.
        const SEXTree definitions = GetEXTree(folder);
        if (data->Load(file.GetData(), file.GetSize(), definitions.tree))
            return data;
        data->Release();
        return nullptr;
    });
}

std::unique_ptr<CLightParamList> CModelResourceManager::LoadLightParamList(const std::string& name)
{
    CResourceFileData file;
    if (!LoadFile(name, file) || !file.HasData() || file.GetSize() <= 0)
        return nullptr;
    auto block = std::make_unique<CLightParamList>();
    // The analyser is given the start and the end of the file's bytes, not a copy made here, so
    // file has to stay in scope until Read is done.
    fileimage::CFileImageAnalyser analyser(file.GetData(), file.GetData() + file.GetSize());
    if (!block->Read(analyser))
        return nullptr;
    return block;
}

IMemory* CModelResourceManager::GetSoundMemory(const std::string& name)
{
    thread::CCriticalLock lock(m_soundLock);
    const auto found = m_sounds.find(name);
    // The pointer is lent: the table keeps the reference, and a caller that needs the bytes beyond
    // the next purge must hold its own.
    if (found != m_sounds.end())
        return found->second.Get();
    common::CInterfacePtr<IMemory> memory;
    if (!LoadFileToMemory(name, memory) || !memory.IsSet())
        return nullptr;
    // The bare pointer is taken before MoveAssign hands the holder's reference to the table, since
    // the holder cannot be relied on for it afterwards.
    IMemory* sound = memory.Get();
    m_sounds[name].MoveAssign(memory);
    return sound;
}

bool CModelResourceManager::ReapplyPolyDataEX(const std::string& name, const std::string& text)
{
    CVuzaEXReader* runtime = m_runtimeReader.Get();
    // The text is added before the cache is searched, so it stays with the runtime reader even
    // when the call then returns false because no such model is cached.
    if (!runtime || !runtime->AddFromText(name, text))
        return false;
    const common::CCountedRef<CPolyData> model = m_polyCache.Find(name);
    if (!model)
        return false;
    // The tree is asked for only after the text was added, so that the new definitions can be part
    // of it.
    const SEXTree definitions = GetEXTree(name);
    model->ReapplyDefinitions(definitions.tree);
    return true;
}

bool CModelResourceManager::ReapplyMotionDataEX(const std::string& folder, const std::string& motion,
                                                const std::string& text)
{
    CVuzaEXReader* runtime = m_runtimeReader.Get();
    // The text is filed under the folder, as GetMotionData takes its definitions by folder.
    // Motions of that folder loaded later can therefore see it too, while of those already cached
    // only the named one is reloaded below.
    if (!runtime || !runtime->AddFromText(folder, text))
        return false;
    const common::CCountedRef<CMotionData> data = m_motionCache.Find(folder + "/" + motion);
    if (!data)
        return false;
    const SEXTree definitions = GetEXTree(folder);
    data->ReloadAdditionalData(definitions.tree);
    return true;
}

} // namespace sealengine
