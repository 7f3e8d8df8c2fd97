/*
 * Reads whole entries from one game archive, which it reaches through the shared archive factory
 * by its id, and builds paths for loose files in the debug folders. Initialize must have taken the
 * factory before Read or Exists can find anything; until then, and after Clear, both give false.
 */
#include "parts/flat/EngineArchive.h"

#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"

namespace partsengine {

CEngineArchive::~CEngineArchive()
{
    Clear();
}

void CEngineArchive::Clear()
{
    // Setting the pointer to null makes a second Clear harmless, such as the destructor's after an
    // explicit one.
    if (m_archives) {
        m_archives->Release();
        m_archives = nullptr;
    }
}

bool CEngineArchive::Initialize()
{
    // Drops the reference of an earlier Initialize, so that calling it again does not hold two.
    Clear();
    obkfactory::COBKFactory* archives = obkfactory::GetOBKFactory();
    if (!archives)
        return false;
    // This reference is the one Clear releases. It is also kept when a later step here returns
    // false, until Clear or the destructor runs.
    archives->AddRef();
    m_archives = archives;
    if (!host::GetMainSystem())
        return false;
    auto* debugMode = host::QueryMainSystem<IDebugMode>(IID_IDebugMode);
    // Without the debug interface loose files stay off, which is not a failure.
    m_looseFiles = debugMode && debugMode->IsDebugMode();
    if (!host::QueryMainSystem<IFennIni2>(IID_IFennIni2))
        return false;
    // A game without such files has no archive: nothing to open.
    OpenGameFolderArchive(m_id, m_archiveName);
    return true;
}

bool CEngineArchive::Read(const std::string& name, std::vector<std::uint8_t>& bytes) const
{
    // Emptied first, so a false return never leaves an earlier entry's bytes with the caller.
    bytes.clear();
    IOBKFile* archive = m_archives ? m_archives->Get(m_id) : nullptr;
    if (!archive || !archive->Exists(name.c_str()))
        return false;
    IMemory* memory = archive->LoadAll(name.c_str());
    if (!memory)
        return false;
    // An entry without a buffer still counts as read and gives empty bytes. The copy must be made
    // before the Release below.
    if (const std::uint8_t* data = memory->GetBuffer())
        bytes.assign(data, data + memory->GetSize());
    memory->Release();
    return true;
}

bool CEngineArchive::Exists(const std::string& name) const
{
    IOBKFile* archive = m_archives ? m_archives->Get(m_id) : nullptr;
    return archive && archive->Exists(name.c_str());
}

std::string MakeDebugFilePath(bool first, std::string_view folder, std::string_view name)
{
    filesystem::CFilePath path;
    if (first)
        path.SetDebugFirstFolder();
    else
        path.SetDebugLastFolder();
    path.Append(folder);
    path.Append(name);
    return path.Get();
}

bool IsPresentFile(const std::string& path)
{
    return filesystem::GetEntryKind(path) == filesystem::EEntryKind::File;
}

} // namespace partsengine
