/*
 * Finds the engine's files by name, first as loose files in a folder when that is enabled, then as
 * compressed archive entries, and sets up the readers for definition texts. Initialize has to run
 * before compressed entries can be read, since it makes the decompressor. Archive loads run
 * through LoadZLBEntry, which takes the raw bytes from ReadArchiveEntry and inflates them. On that
 * path an absent entry counts as success with an empty result, so callers must look at the output
 * as well as the return value.
 */
#include "engine3d/core/ModelResourceManager.h"

#include "data/exfile/EXReaderCreators.h"
#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKInterface.h"
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/scene/ConstMeshList.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

#include <cstdint>

namespace sealengine {

namespace {

// The main EX file's reader number under which scripts read the 3-D
// definitions.
constexpr int kDefinitionReaderId = 1;

} // namespace

CModelResourceManager::CModelResourceManager(IOBKFile* archive, ISurfaceFactory* surfaceFactory, IGraph* graph,
                                             IDecodeCG* decoder, bool looseFiles)
    : m_looseFiles(looseFiles), m_surfaceFactory(surfaceFactory), m_graph(graph),
      m_decoder(common::CInterfacePtr<IDecodeCG>::Attach(decoder)), m_archive(archive)
{
}

// The members go in reverse order: the surface cache is purged first, so
// that surfaces the texture cache still holds die uncached with it.
CModelResourceManager::~CModelResourceManager() = default;

void CModelResourceManager::SetTextureCache(std::unique_ptr<CGameTextureCache> cache)
{
    m_textureCache = std::move(cache);
}

bool CModelResourceManager::Initialize(const std::string& folder)
{
    // Cached data belongs to the previous folder and goes before the readers are replaced.
    PurgeCaches();
    m_runtimeReader.Release();
    m_folderReader.Release();
    m_definitionList.Release();
    m_decompressor.Release();

    // The closing backslash lets the rest of the class form paths by simply appending a name.
    m_folder = AddBackslash(folder);
    m_decompressor.Reset(CreateZlibDecompressor());
    m_definitionList.Reset(CreateEXReaderList());
    m_folderReader.Reset(new CVuzaEXReader(m_folder));
    IEXReaderList* list = m_definitionList.Get();
    if (m_looseFiles) {
        m_folderReader.Get()->LoadFolder();
        // The list gets a reference of its own, while the member keeps the one it holds for
        // GetEXTree and the companions.
        m_folderReader.Get()->AddRef();
        if (!list->AddFront(m_folderReader.Get()))
            return false;
        // Added to the front after the folder reader, so run-time texts are found before those of
        // the folder.
        m_runtimeReader.Reset(new CVuzaEXReader);
        m_runtimeReader.Get()->AddRef();
        if (!list->AddFront(m_runtimeReader.Get()))
            return false;
    } else {
        // Without loose files the folder is not loaded; this reader then starts empty and is
        // filled from the archive's companions alone.
        m_folderReader.Get()->AddRef();
        if (!list->AddFront(m_folderReader.Get()))
            return false;
    }
    // Comes after the folder load, because a definition already in the folder reader keeps the
    // archive's companion out.
    if (!LoadArchiveEXCompanions())
        return false;
    // Scripts see the list only once every step before has succeeded.
    SetMainEXReader(kDefinitionReaderId, list);
    return true;
}

bool CModelResourceManager::LoadArchiveEXCompanions()
{
    IOBKFile* archive = m_archive.Get();
    if (!archive)
        return true;
    const int count = archive->GetCount();
    for (int i = 0; i < count; ++i) {
        common::CStringWrapper name;
        archive->GetName(&name, i);
        if (GetFileExtension(name.Str()) == "pol" && !LoadEXCompanion(name.Str()))
            return false;
    }
    return true;
}

bool CModelResourceManager::LoadEXCompanion(const std::string& entryName)
{
    IOBKFile* archive = m_archive.Get();
    if (!archive)
        return true;
    // The key is the directory, not the file, so models in one directory share a definition and
    // the first companion added serves them all.
    const std::string key = GetDirectoryName(entryName);
    if (m_folderReader.Get()->HasFile(key))
        return true;
    for (const char* extension : {formats::kCompanionTextEx, formats::kCompanionTxtexEx}) {
        const std::string companion = ChangeExtension(entryName, extension);
        // The first companion that exists decides the outcome: if it fails to load, the second
        // suffix is not tried. A model with neither is no error.
        if (!archive->Exists(companion.c_str()))
            continue;
        const auto memory = common::CInterfacePtr<IMemory>::Attach(archive->LoadAll(companion.c_str()));
        if (!memory.Get())
            return ReportError(FormatString(texts::kCompanionFailed, companion.c_str()));
        return m_folderReader.Get()->AddFromBinary(key, memory.Get()->GetBuffer(), memory.Get()->GetSize());
    }
    return true;
}

void CModelResourceManager::PurgeCaches()
{
    m_meshListCache.Purge();
    m_surfaceCache.Purge();
    m_motionCache.Purge();
    m_polyCache.Purge();
    // Declared before the lock, so it is destroyed after the lock is released: the sound buffers
    // are freed without holding up other threads.
    std::map<std::string, common::CInterfacePtr<IMemory>> sounds;
    thread::CCriticalLock lock(m_soundLock);
    sounds.swap(m_sounds);
}

// Unlike PurgeCaches this leaves the sounds alone.
void CModelResourceManager::SweepCaches()
{
    m_polyCache.SweepUnused();
    m_motionCache.SweepUnused();
    m_surfaceCache.SweepUnused();
    m_meshListCache.SweepUnused();
}

bool CModelResourceManager::IsLooseFile(const std::string& name) const
{
    // A name that leads out of the folder is never a loose file: names come
    // from scripts and model files.
    return m_looseFiles && IsPathInsideFolder(name) &&
           filesystem::GetEntryKind(m_folder + name) == filesystem::EEntryKind::File;
}

bool CModelResourceManager::Exists(const std::string& name) const
{
    if (IsLooseFile(name))
        return true;
    IOBKFile* archive = m_archive.Get();
    // Only the compressed form is looked for: wall.png is asked for as wall.png.zlb.
    return archive && archive->Exists((name + formats::kZlbSuffix).c_str());
}

bool CModelResourceManager::LoadFile(const std::string& name, CResourceFileData& out)
{
    if (IsLooseFile(name)) {
        // A loose file goes into the byte buffer, an archive entry into the memory object, so only
        // one side of the result is filled. A loose file that cannot be read within the size limit
        // fails outright, without a second try in the archive.
        if (ReadWholeFile(m_folder + name, kMaxLooseFileBytes, out.Bytes()) == EBoundedRead::Read)
            return true;
        out.Bytes().clear();
        return false;
    }
    return LoadZLBEntry(name, out.Memory());
}

bool CModelResourceManager::LoadFileToMemory(const std::string& name, common::CInterfacePtr<IMemory>& out)
{
    if (IsLooseFile(name)) {
        out.Reset(ReadWholeFileToMemory(m_folder + name, kMaxLooseFileBytes));
        return out.IsSet();
    }
    return LoadZLBEntry(name, out);
}

bool CModelResourceManager::LoadZLBEntry(const std::string& name, common::CInterfacePtr<IMemory>& out)
{
    // Emptied first, so that a failure further down cannot leave the caller with data from an
    // earlier load.
    out.Release();
    common::CInterfacePtr<IMemory> entry;
    if (!ReadArchiveEntry(name + formats::kZlbSuffix, entry))
        return false;
    IMemory* bytes = entry.Get();
    // No archive or no such entry: true with out still empty. Failure is kept for entries that
    // exist but are damaged or unreadable.
    if (!bytes)
        return true;
    const int size = bytes->GetSize();
    if (size <= 0)
        return false;
    fileimage::CFileImageAnalyser analyser(bytes->GetBuffer(), bytes->GetBuffer() + size);
    std::string tag;
    std::int32_t version = 0;
    std::int32_t inflatedSize = 0;
    std::int32_t compressedSize = 0;
    // Four fields of four bytes are read here, which leaves the cursor at byte 16, where the
    // compressed stream begins.
    if (!analyser.ReadString(tag, formats::kZlbTagSize) || tag != formats::kZlbTag ||
        !analyser.ReadInt32(version) || version != formats::kZlbVersion || !analyser.ReadInt32(inflatedSize) ||
        !analyser.ReadInt32(compressedSize))
        return false;
    // An entry without a stream is a valid empty file: out is set but holds no bytes, which tells
    // it apart from a missing entry.
    if (compressedSize <= 0) {
        out.Reset(new common::CIMemory);
        return true;
    }
    // Sizes come from the file: checked in 64 bits, and the inflated size
    // against what the stream can give before anything is allocated.
    const std::int64_t streamEnd = std::int64_t{formats::kZlbHeaderSize} + compressedSize;
    // In an entry of 116 bytes a compressed size of 100 just fits, as 16 + 100 = 116, and 101 is
    // refused. Bytes after the stream are tolerated.
    if (streamEnd > size || inflatedSize < 0 ||
        std::uint64_t(inflatedSize) > std::uint64_t(compressedSize) * formats::kZlbMaxInflateRatio)
        return false;
    auto inflated = common::CInterfacePtr<IMemory>::Attach(new common::CIMemory);
    IDecompressor* decompressor = m_decompressor.Get();
    if (!decompressor || !inflated.Get()->Alloc(inflatedSize))
        return false;
    // The stream must fill exactly the size the container claims and end:
    // loaders would otherwise parse bytes that were never written.
    if (!decompressor->DecompressExact(inflated.Get()->GetBuffer(), inflatedSize, analyser.GetCursor(),
                                       compressedSize))
        return false;
    // Handed over only after the whole stream has been inflated, so out never shows a partly
    // filled buffer.
    out.MoveAssign(inflated);
    return true;
}

bool CModelResourceManager::ReadArchiveEntry(const std::string& entryName, common::CInterfacePtr<IMemory>& out)
{
    out.Release();
    IOBKFile* archive = m_archive.Get();
    // Absence is not reported, as callers may probe for optional files; only an entry that exists
    // and still fails to load raises an error.
    if (!archive || !archive->Exists(entryName.c_str()))
        return true;
    out.Reset(archive->LoadAll(entryName.c_str()));
    if (out.IsSet())
        return true;
    return ReportError(FormatString(texts::kArchiveEntryFailed, entryName.c_str()));
}

SEXTree CModelResourceManager::GetEXTree(const std::string& name) const
{
    // The run-time texts come first, as in the definition list.
    for (const common::CInterfacePtr<CVuzaEXReader>* reader : {&m_runtimeReader, &m_folderReader}) {
        // A reader may be unset: both are before Initialize, and the run-time one stays so when
        // loose files are off.
        if (CVuzaEXReader* definitions = reader->Get()) {
            if (SEXTree tree = definitions->FindTree(name))
                return tree;
        }
    }
    return SEXTree();
}

} // namespace sealengine
