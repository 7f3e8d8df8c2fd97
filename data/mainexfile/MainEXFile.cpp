/*
 * Keeps counted references to EX readers in a map by id and answers string lookups through them.
 * LoadMainData fills the list made by the constructor and registers it under 0, while LoadEXFile
 * registers further files under ids from AllocateID. File names are remembered beside the readers,
 * so that SaveState can write them out and LoadState can open the files again under the same ids.
 * The free functions at the end forward to one process-wide instance, which must be created before
 * LoadMainEXFile can succeed.
 */
#include "data/mainexfile/MainEXFile.h"

#include "data/exfile/EXFormat.h"
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"

#include <climits>
#include <memory>

namespace mainexfile {

namespace {

// Ids from 2 up; the bound below the first makes the manager never take an
// id back, so no id comes twice in one run.
constexpr int kFirstID = 2;
constexpr int kMaxIDs = 2147483646;

bool IsFile(std::string_view name)
{
    return filesystem::GetEntryKind(name) == filesystem::EEntryKind::File;
}

// Null when the file cannot be read within the size limit. A reader that is returned carries one
// reference, which the caller releases after SetReader has added its own.
IEXReader* ReadReaderFromFile(std::string_view fileName)
{
    // An EX file is at most its compressed data's bound.
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(fileName, exfile::kMaxEXUnpackedSize, bytes) != EBoundedRead::Read)
        return nullptr;
    return CreateEXReaderFromMemory(bytes.data(), static_cast<int>(bytes.size()));
}

IEXReader* FolderReader(void (filesystem::CFilePath::*setFolder)())
{
    filesystem::CFilePath folder;
    (folder.*setFolder)();
    folder.Append("EX");
    return CreateEXReaderFromFolder(folder.c_str());
}

} // namespace

CMainEXFile::CMainEXFile() : m_mainList(CreateEXReaderList()), m_ids(kFirstID, kMaxIDs) {}

// Once the main data is loaded the list is held twice: the loop drops the reference registered
// under 0, the last line the one from construction.
CMainEXFile::~CMainEXFile()
{
    for (auto& [id, reader] : m_readers)
        reader->Release();
    m_mainList->Release();
}

bool CMainEXFile::LoadMainData(IMainSystem& mainSystem)
{
    auto* ini = static_cast<IFennIni2*>(mainSystem.QueryInterface(IID_IFennIni2));
    if (!ini)
        return false;
    auto* debugMode = static_cast<IDebugMode*>(mainSystem.QueryInterface(IID_IDebugMode));
    const bool debug = debugMode && debugMode->IsDebugMode();
    const std::string path =
        host::GetStartFolder() + "\\" + RemoveExtension(ini->GetCodeName() ? ini->GetCodeName() : "") + "EX.ex";
    if (!m_mainList->AddBack(CreateEXReaderFromBinaryFile(path.c_str())))
        return false;
    // The first debug folder wins over the main file, the last one loses to
    // it.
    if (debug && (!m_mainList->AddFront(FolderReader(&filesystem::CFilePath::SetDebugFirstFolder)) ||
                  !m_mainList->AddBack(FolderReader(&filesystem::CFilePath::SetDebugLastFolder))))
        return false;
    // Registered only after every part is in the list, so a first load that fails leaves id 0
    // without a reader.
    SetReader(0, m_mainList);
    return true;
}

// The old reader is released before the new one gets its reference, so the caller must hold a
// reference of its own across the call. The id's file name goes too, which is why a name is
// recorded after this call, not before.
void CMainEXFile::SetReader(int id, IEXReader* reader)
{
    ReleaseReader(id);
    if (!reader)
        return;
    reader->AddRef();
    m_readers.emplace(id, reader);
}

// The entry leaves the maps before Release, so code run by the reader's destruction no longer
// finds it. A restored id stays reserved.
void CMainEXFile::ReleaseReader(int id)
{
    const auto found = m_readers.find(id);
    if (found == m_readers.end())
        return;
    IEXReader* reader = found->second;
    m_readers.erase(found);
    m_fileNames.erase(id);
    reader->Release();
}

IEXReader* CMainEXFile::FindReader(int id) const
{
    const auto found = m_readers.find(id);
    return found == m_readers.end() ? nullptr : found->second;
}

std::string CMainEXFile::GetString(std::string_view name, std::string_view defaultValue, int id) const
{
    const std::string fallback(defaultValue);
    IEXReader* reader = FindReader(id);
    if (!reader)
        return fallback;
    common::CStringWrapper text;
    reader->GetString(&text, std::string(name).c_str(), fallback.c_str());
    return text.Str();
}

int CMainEXFile::AllocateID()
{
    // A restored reader keeps its id: such ids are passed over.
    int id = m_ids.Allocate();
    // m_restoredIDs covers restored ids whose reader is already gone, m_readers those registered
    // directly through SetReader. If the manager gives 2 while either holds 2, it is asked again;
    // a negative id ends the search.
    while (id >= 0 && (m_restoredIDs.contains(id) || m_readers.contains(id)))
        id = m_ids.Allocate();
    return id;
}

int CMainEXFile::LoadEXFile(std::string_view fileName)
{
    IEXReader* reader = ReadReaderFromFile(fileName);
    if (!reader)
        return -1;
    const int id = AllocateID();
    if (id >= 0) {
        SetReader(id, reader);
        m_fileNames[id] = std::string(fileName);
    }
    // Drops the creation reference: the map's own keeps a registered reader, and one that got no
    // id is let go here.
    reader->Release();
    return id;
}

bool CMainEXFile::AddEXFileFront(std::string_view fileName)
{
    m_frontFiles.emplace_back(fileName);
    // "maps.txt" leads to "maps.ex", but the name was kept as given, so LoadState can pass it here
    // again and derive the same path.
    const std::string path = RemoveExtension(fileName) + ".ex";
    if (!IsFile(path))
        return false;
    return m_mainList->AddFront(CreateEXReaderFromBinaryFile(path.c_str()));
}

bool CMainEXFile::AddEXSourceFront(std::string_view fileName)
{
    m_frontSources.emplace_back(fileName);
    return m_mainList->AddFront(CreateEXReaderFromFile(std::string(fileName).c_str()));
}

// The image is three counted lists: front files, front sources, then pairs of id and name.
// LoadState relies on this order. Readers registered without a file name are not recorded.
std::vector<std::uint8_t> CMainEXFile::SaveState() const
{
    fileimage::CFileImageMaker image;
    for (const auto* names : {&m_frontFiles, &m_frontSources}) {
        image.WriteInt32(static_cast<int>(names->size()));
        for (const std::string& name : *names)
            image.WriteString(name);
    }
    image.WriteInt32(static_cast<int>(m_fileNames.size()));
    for (const auto& [id, name] : m_fileNames) {
        image.WriteInt32(id);
        image.WriteString(name);
    }
    return image.GetImage();
}

bool CMainEXFile::LoadState(const std::uint8_t* bytes, std::size_t size)
{
    fileimage::CFileImageAnalyser image(bytes, bytes + size);
    for (auto add : {&CMainEXFile::AddEXFileFront, &CMainEXFile::AddEXSourceFront}) {
        std::int32_t count = 0;
        if (!image.ReadInt32(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            if (!image.ReadCString(name))
                return false;
            // A name that is no file now is passed over; one that is there but cannot be added
            // ends the load, and what was added before stays.
            if (IsFile(name) && !(this->*add)(name))
                return false;
        }
    }
    std::int32_t count = 0;
    if (!image.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        std::string name;
        // Ids below 2 are never handed out: such an entry would replace the
        // main data.
        if (!image.ReadInt32(id) || !image.ReadCString(name) || id < kFirstID)
            return false;
        IEXReader* reader = ReadReaderFromFile(name);
        if (!reader)
            return false;
        SetReader(id, reader);
        reader->Release();
        m_fileNames[id] = name;
        m_restoredIDs.insert(id);
    }
    return true;
}

} // namespace mainexfile

namespace {

// A local static is made on first use, so callers do not depend on the order in which globals are
// initialised.
std::unique_ptr<mainexfile::CMainEXFile>& State()
{
    static std::unique_ptr<mainexfile::CMainEXFile> state;
    return state;
}

} // namespace

bool CreateMainEXFile()
{
    // The old state goes first, so its readers are released before the new one is built.
    DestroyMainEXFile();
    State() = std::make_unique<mainexfile::CMainEXFile>();
    return true;
}

void DestroyMainEXFile()
{
    State().reset();
}

mainexfile::CMainEXFile* GetMainEXFile()
{
    return State().get();
}

bool LoadMainEXFile(IMainSystem& mainSystem)
{
    return State() && State()->LoadMainData(mainSystem);
}

void SetMainEXReader(int id, IEXReader* reader)
{
    if (State())
        State()->SetReader(id, reader);
}

void ReleaseMainEXReader(int id)
{
    if (State())
        State()->ReleaseReader(id);
}

IEXReader* FindMainEXReader(int id)
{
    return State() ? State()->FindReader(id) : nullptr;
}

std::string GetMainEXString(std::string_view name, std::string_view defaultValue, int id)
{
    return State() ? State()->GetString(name, defaultValue, id) : std::string(defaultValue);
}
