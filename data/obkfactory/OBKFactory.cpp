/*
 * Owns the program-wide table of archive objects and opens archive files into them by identifier.
 * Open and Get both go through GetArchive, which creates a missing object, so several files opened
 * under one identifier gather in the same object. CreateOBKFactory must run before the free
 * functions can reach an archive.
 */
#include "data/obkfactory/OBKFactory.h"

#include "data/obkfactory/OBKFile.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/storage/StorageFile.h"

namespace obkfactory {

namespace {

COBKFactory* g_factory = nullptr;

} // namespace

COBKFactory::~COBKFactory()
{
    for (auto& [id, archive] : m_archives)
        archive->Release();
}

bool COBKFactory::Exists(const char* name)
{
    return name && StorageFileExists(ChangeExtension(name, ".obk"));
}

COBKFile* COBKFactory::GetArchive(int id)
{
    // The reference is to the map's own slot, which operator[] creates as null for a new
    // identifier, so the assignment below also stores the object. An Open that fails therefore
    // still leaves an object behind.
    COBKFile*& archive = m_archives[id];
    if (!archive)
        archive = new COBKFile;
    return archive;
}

bool COBKFactory::Open(int id, const char* fileName)
{
    return GetArchive(id)->AddArchive(fileName);
}

IOBKFile* COBKFactory::Get(int id)
{
    return GetArchive(id);
}

bool COBKFactory::AreAllRebuilt() const
{
    for (const auto& [id, archive] : m_archives)
        if (!archive->IsRebuilt())
            return false;
    return true;
}

COBKFactory* GetOBKFactory()
{
    return g_factory;
}

} // namespace obkfactory

bool CreateOBKFactory()
{
    DestroyOBKFactory();
    obkfactory::g_factory = new obkfactory::COBKFactory;
    return true;
}

void DestroyOBKFactory()
{
    // Released rather than deleted: a component still holding the factory
    // must not be left with a dangling pointer.
    if (obkfactory::COBKFactory* factory = obkfactory::g_factory) {
        // Cleared before the release, so that code running during the factory's destruction finds
        // no factory instead of a dying one.
        obkfactory::g_factory = nullptr;
        factory->Release();
    }
}

IOBKFile* OpenGameFolderArchive(int id, const char* fileName)
{
    obkfactory::COBKFactory* factory = obkfactory::GetOBKFactory();
    if (!factory || !fileName || !host::GetMainSystem())
        return nullptr;
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    const char* codeName = ini ? ini->GetCodeName() : nullptr;
    if (!codeName)
        return nullptr;
    // The names are joined without a separator: a script named "Game.x" and "CG.obk" give
    // "GameCG.obk".
    const std::string path = RemoveExtension(codeName) + fileName;
    if (StorageFileExists(path) && !factory->Open(id, path.c_str()))
        return nullptr;
    return factory->Get(id);
}

bool AreArchivesRebuilt()
{
    const obkfactory::COBKFactory* factory = obkfactory::GetOBKFactory();
    return !factory || factory->AreAllRebuilt();
}
