#include "parts/flat/activity/ActivityEngine.h"

#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/storage/StorageFile.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/activity/ActivityDataMap.h"
#include "parts/flat/activity/ActivityKeys.h"

namespace partsengine {

namespace {

constexpr char kArchiveName[] = "Pact.obk";
constexpr char kExtension[] = ".pact";

std::string MakeDebugActivityPath(filesystem::CFilePath folder, const std::string& name)
{
    folder.Append("Activity");
    folder.Append(RemoveExtension(name) + kExtension);
    return folder.Get();
}

bool IsPresentFile(const std::string& path)
{
    return filesystem::GetEntryKind(path) == filesystem::EEntryKind::File;
}

} // namespace

std::string MakeFirstActivityPath(const std::string& name)
{
    filesystem::CFilePath folder;
    folder.SetDebugFirstFolder();
    return MakeDebugActivityPath(folder, name);
}

std::string MakeLastActivityPath(const std::string& name)
{
    filesystem::CFilePath folder;
    folder.SetDebugLastFolder();
    return MakeDebugActivityPath(folder, name);
}

CActivityEngine::~CActivityEngine()
{
    if (m_archives)
        m_archives->Release();
}

bool CActivityEngine::Initialize()
{
    if (m_archives) {
        m_archives->Release();
        m_archives = nullptr;
    }
    obkfactory::COBKFactory* archives = obkfactory::GetOBKFactory();
    if (!archives)
        return false;
    archives->AddRef();
    m_archives = archives;
    if (!host::GetMainSystem())
        return false;
    auto* debugMode = host::QueryMainSystem<IDebugMode>(IID_IDebugMode);
    m_looseFiles = debugMode && debugMode->IsDebugMode();
    if (!host::QueryMainSystem<IFennIni2>(IID_IFennIni2))
        return false;
    // A game without activities has no archive: nothing to open.
    OpenGameFolderArchive(obkfactory::kPactArchive, kArchiveName);
    return true;
}

std::unique_ptr<IActivityRegistry> CActivityEngine::MakeActivityRegistry()
{
    return std::make_unique<CActivityDataMap>(this);
}

bool CActivityEngine::LoadActivity(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Loose files stay inside their folders: a name that leads out of them
    // (a "..", a rooted path, a drive) finds only archive entries.
    const bool loose = m_looseFiles && IsPathInsideFolder(name);
    if (loose) {
        const std::string first = MakeFirstActivityPath(name);
        if (IsPresentFile(first))
            return ReadWholeFile(first, bytes);
    }
    if (LoadFromArchive(name, bytes))
        return true;
    if (loose) {
        const std::string last = MakeLastActivityPath(name);
        if (IsPresentFile(last))
            return ReadWholeFile(last, bytes);
        if (StorageFileExists(name))
            return ReadWholeFile(MakeStoragePath(name), bytes);
    }
    WriteDebugLogLine(FormatString(activitykeys::kFileMissing, name.c_str()));
    return false;
}

bool CActivityEngine::LoadFromArchive(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    IOBKFile* archive = m_archives ? m_archives->Get(obkfactory::kPactArchive) : nullptr;
    if (!archive || !archive->Exists(name.c_str()))
        return false;
    IMemory* memory = archive->LoadAll(name.c_str());
    if (!memory)
        return false;
    const std::uint8_t* data = memory->GetBuffer();
    if (data)
        bytes.assign(data, data + memory->GetSize());
    memory->Release();
    return true;
}

bool CActivityEngine::ExistsActivity(const std::string& name)
{
    if (m_looseFiles && IsPathInsideFolder(name) &&
        (IsPresentFile(MakeFirstActivityPath(name)) || IsPresentFile(MakeLastActivityPath(name)) ||
         StorageFileExists(name)))
        return true;
    IOBKFile* archive = m_archives ? m_archives->Get(obkfactory::kPactArchive) : nullptr;
    return archive && archive->Exists(name.c_str());
}

CActivityEngine* GetActivityEngine(const CGUIEngine& engine)
{
    // The activity kind is only ever made by the creator below.
    return static_cast<CActivityEngine*>(engine.GetService(EGUIEngineService::Activity));
}

void RegisterActivityEngine()
{
    RegisterGUIEngineService(EGUIEngineService::Activity, [](CLLPartsFactory&) -> std::unique_ptr<IGUIEngineService> {
        return std::make_unique<CActivityEngine>();
    });
}

} // namespace partsengine
