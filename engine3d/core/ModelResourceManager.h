#pragma once

#include "engine3d/core/ResourceCache.h"
#include "engine3d/core/ResourceFileData.h"
#include "engine3d/core/ResourceSurface.h"
#include "engine3d/core/VuzaEXReader.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/math3d/Vector.h"
#include "foundation/nutria/ZlibCodec.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IOBKFile;

namespace sealengine {

class CConstMeshList;
class CGameTextureCache;
class CLightParamList;
class CMotionData;
class CParticleEffect;
class CPolyData;
class CSurfaceTextureCache;

// The file of the model name: chara\hero is chara\hero\hero.pol.
std::string GetPolygonFilePath(const std::string& name);
// The file of a model folder's motion: folder\motion.mot.
std::string GetMotionFilePath(const std::string& folder, const std::string& motion);
// The file of an effect name: chara\fire is chara\fire\fire.3de.
std::string GetEffectFilePath(const std::string& name);

// The 3-D engine's one loader: every asset's bytes come from here (a loose
// file of the debug folder first, in debug mode, then the "3D.obk" archive's
// ZLB container), and the shared objects built from them live in its
// caches. Used from the main thread and the 3-D worker alike.
class CModelResourceManager {
public:
    // What a loose asset of the debug folder may hold: a model or a motion,
    // of which none comes near this, or a texture (at most a picture of 64M
    // pixels stored plainly). A file past it is damaged.
    static constexpr std::uint32_t kMaxLooseFileBytes = 512u << 20;

    // Takes over the decoder's reference; adds its own to the archive and
    // the surface factory. The archive may be null.
    CModelResourceManager(IOBKFile* archive, ISurfaceFactory* surfaceFactory, IGraph* graph, IDecodeCG* decoder,
                          bool looseFiles);
    ~CModelResourceManager();
    CModelResourceManager(const CModelResourceManager&) = delete;
    CModelResourceManager& operator=(const CModelResourceManager&) = delete;

    // Sets up the definition readers over the loose folder and the
    // archive's companions and registers them as the main EX file's reader
    // 1; false when a companion cannot be had. Runs again from scratch.
    bool Initialize(const std::string& folder);
    void PurgeCaches();
    // The caches' unused entries go, in the same order every time.
    void SweepCaches();

    // Files.
    bool IsLooseFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // True with an empty record when the file is nowhere.
    bool LoadFile(const std::string& name, CResourceFileData& out);
    bool LoadFileToMemory(const std::string& name, common::CInterfacePtr<IMemory>& out);
    // The inflated container of the archive entry name + ".zlb": true with
    // nothing when there is no such entry; false for a damaged one.
    bool LoadZLBEntry(const std::string& name, common::CInterfacePtr<IMemory>& out);
    // An entry as stored: true with nothing when there is none; false,
    // reported, when it is there but cannot be read.
    bool ReadArchiveEntry(const std::string& entryName, common::CInterfacePtr<IMemory>& out);
    // A model's definition tree, held for the caller's load; empty when the
    // model has none.
    SEXTree GetEXTree(const std::string& name) const;

    // Texture surfaces, cached by their form's key.
    common::CInterfacePtr<ISurface> GetTextureSurface(const std::string& name);
    common::CInterfacePtr<ISurface> GetAlphaMergedSurface(const std::string& colourName, const std::string& alphaName,
                                                          bool inverted);
    common::CInterfacePtr<ISurface> GetNormalMapSurface(const std::string& name);
    // A copy reduced by 2^level on each side (at least 1 pixel), area
    // averaged; the caller owns it. Null for a level below 1.
    ISurface* CreateReducedSurface(ISurface* surface, int level);

    // A model of the triangles (positions 3k to 3k + 2, a colour for every
    // position), with a copy named "collision" when asked; uncached. Empty
    // when the counts differ or the model does not build.
    // The cached model of the name, built with the merge switch by the
    // request that loads it; empty when it does not load.
    common::CCountedRef<CPolyData> GetPolyData(const std::string& name, bool merge);
    // The cached motion of a model folder, with the folder's definitions;
    // empty when it does not load.
    common::CCountedRef<CMotionData> GetMotionData(const std::string& folder, const std::string& motion);
    // The drawable mesh list of a model, cached under the model's name and
    // its form (skinned or not): the first one built for the two serves
    // every later request for them until it is swept. A model without a
    // name gets a new, uncached list each time. Empty when the list does
    // not build.
    common::CCountedRef<CConstMeshList> GetConstMeshList(CPolyData& data, bool skinned,
                                                         CSurfaceTextureCache* textures);
    // A light block of the file, the caller's; null when it does not read.
    std::unique_ptr<CLightParamList> LoadLightParamList(const std::string& name);
    // A new effect read from the name's file, with the sound of the same
    // name and ".wav" attached (none when there is no such file); empty
    // when the file cannot be had or does not read. Every request reads
    // anew, so an editor's changes stay with its own effect; only the
    // sound's bytes are shared.
    std::shared_ptr<CParticleEffect> LoadParticleEffect(const std::string& name);
    // The bytes of an effect's sound, shared until the next purge; null,
    // and asked again next time, when the file cannot be had.
    IMemory* GetSoundMemory(const std::string& name);
    // A script's definition text for a model folder, kept for every later
    // load, then applied to the cached model (motion). False when the text
    // does not analyse, when nothing of the name is cached, and outside
    // debug mode, where no texts are taken.
    bool ReapplyPolyDataEX(const std::string& name, const std::string& text);
    bool ReapplyMotionDataEX(const std::string& folder, const std::string& motion, const std::string& text);

    CResourceCache<CPolyData>& GetPolyCache() { return m_polyCache; }
    CResourceCache<CMotionData>& GetMotionCache() { return m_motionCache; }
    CResourceCache<CConstMeshList>& GetMeshListCache() { return m_meshListCache; }

    common::CCountedRef<CPolyData> CreatePolyDataFromTriangles(const std::vector<math3d::S3D>& positions,
                                                               const std::vector<math3d::SFloat4>& colours,
                                                               bool withCollision);

    // Set once by the first layer scene; deleted with the manager.
    CGameTextureCache* GetTextureCache() const { return m_textureCache.get(); }
    void SetTextureCache(std::unique_ptr<CGameTextureCache> cache);

    CResourceSurfaceCache& GetSurfaceCache() { return m_surfaceCache; }
    const std::string& GetFolder() const { return m_folder; }
    bool HasLooseFiles() const { return m_looseFiles; }
    ISurfaceFactory* GetSurfaceFactory() const { return m_surfaceFactory.Get(); }
    IGraph* GetGraph() const { return m_graph; }

private:
    bool LoadArchiveEXCompanions();
    bool LoadEXCompanion(const std::string& entryName);

    // The steps of the texture forms; each returns a new surface or null.
    ISurface* LoadLooseImage(const std::string& name);
    ISurface* LoadArchiveImage(const std::string& name);
    ISurface* LoadImage(const std::string& name);
    ISurface* LoadLooseAlphaMerged(const std::string& colourName, const std::string& alphaName, bool inverted);
    ISurface* LoadArchiveAlphaMerged(const std::string& colourName, const std::string& alphaName, bool inverted);
    ISurface* MergeAlpha(ISurface* colour, ISurface* alpha, bool inverted);
    ISurface* MakeNormalMapSurface(ISurface* image);
    ISurface* Decode(const std::uint8_t* bytes, int size);
    // The surface cache's entry for key, composed by compose when missing.
    common::CInterfacePtr<ISurface> GetCachedSurface(const std::string& key, const std::function<ISurface*()>& compose);

    const bool m_looseFiles;
    std::string m_folder;
    common::CInterfacePtr<ISurfaceFactory> m_surfaceFactory;
    IGraph* m_graph;
    common::CInterfacePtr<IDecodeCG> m_decoder;
    common::CInterfacePtr<IOBKFile> m_archive;
    common::CInterfacePtr<IEXReaderList> m_definitionList;
    common::CInterfacePtr<CVuzaEXReader> m_folderReader;
    common::CInterfacePtr<CVuzaEXReader> m_runtimeReader;
    common::CInterfacePtr<IDecompressor> m_decompressor;
    std::unique_ptr<CGameTextureCache> m_textureCache;
    // Destroyed from the last: the mesh lists, the surfaces, the motions,
    // then the models, each purged first so that objects held elsewhere
    // live on uncached.
    CResourceCache<CPolyData> m_polyCache;
    CResourceCache<CMotionData> m_motionCache;
    CResourceSurfaceCache m_surfaceCache;
    CResourceCache<CConstMeshList> m_meshListCache;
    // The sound table's lock is held over a whole request, file read
    // included, so that effects sharing a sound read it once.
    thread::CCriticalSection m_soundLock;
    std::map<std::string, common::CInterfacePtr<IMemory>> m_sounds;
};

} // namespace sealengine
