/*
 * Finds sounds by name in three places: a first debug folder, the archive, and a last debug
 * folder. Opening takes the archive names from the game's code name, opens them, reads group and
 * loop points from the time maps, and scans the debug folders in debug mode only. Outside debug
 * mode the two debug sets stay empty, so the same lookups fall through to the archive. Opening
 * must succeed before lookups are of use.
 */
#include "sound/SoundFileOBK.h"

#include "data/exfile/EXReaderCreators.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/usernotice/UserNotice.h"
#include "sound/SoundData.h"
#include "sound/SoundEngineTexts.h"

namespace zure {

namespace {

constexpr char kTimeMapPrefix[] = "timemap_";
constexpr char kSoundInfoTable[] = "SoundInfo";

// The first folder is searched before the archive and so overrides it; the last one only fills
// gaps.
std::string DebugSoundFolder(bool first)
{
    filesystem::CFilePath path;
    if (first)
        path.SetDebugFirstFolder();
    else
        path.SetDebugLastFolder();
    path.AddBackslash();
    return path.Get() + "Sound";
}

bool IsDebugMode()
{
    auto* debug = host::QueryMainSystem<IDebugMode>(IID_IDebugMode);
    return debug && debug->IsDebugMode();
}

} // namespace

bool GetSoundArchivePrefix(std::string& prefix)
{
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    if (!ini)
        return false;
    const char* code = ini->GetCodeName();
    // A code name "abc.ini" gives "abc", and so "abcSound.obk"; a null one gives an empty prefix.
    prefix = RemoveExtension(code ? code : "");
    return true;
}

bool OpenSoundArchive(IOBKFactory* factory, const std::string& path)
{
    // A missing archive counts as success, so either of the two may be absent; only one that
    // exists but does not open is reported to the user.
    if (!StorageFileExists(path))
        return true;
    if (factory->Open(obkfactory::kSoundArchive, path.c_str()))
        return true;
    usernotice::Error(FormatString(texts::kArchiveOpenFailed, path.c_str()));
    return false;
}

CSoundFileOBK::~CSoundFileOBK()
{
    if (m_archive)
        m_archive->Release();
}

bool CSoundFileOBK::Open()
{
    std::string prefix;
    // An archive already held means an earlier opening, and a second one is refused.
    if (!GetSoundArchivePrefix(prefix) || m_archive)
        return false;
    if (!OpenArchives(prefix) || !LoadTimeMaps())
        return false;
    const bool debug = IsDebugMode();
    // Group -1 stands until a folder with a leading number replaces it; the "Sound" folder itself
    // has none.
    if (debug)
        m_firstDebug.Scan(DebugSoundFolder(true), -1);
    if (debug)
        m_lastDebug.Scan(DebugSoundFolder(false), -1);
    return true;
}

bool CSoundFileOBK::OpenArchives(const std::string& prefix)
{
    IOBKFactory* factory = obkfactory::GetOBKFactory();
    if (!factory)
        return false;
    if (!OpenSoundArchive(factory, prefix + "Sound.obk") || !OpenSoundArchive(factory, prefix + "Voice.obk"))
        return false;
    // Both files were opened under the same archive id, so one interface serves sounds and voices.
    // The reference added here is given back in the destructor.
    m_archive = factory->Get(obkfactory::kSoundArchive);
    if (m_archive)
        m_archive->AddRef();
    return m_archive != nullptr;
}

bool CSoundFileOBK::LoadTimeMaps()
{
    if (!m_archive)
        return true;
    const int count = m_archive->FindPrefix(kTimeMapPrefix);
    // An archive without time maps is accepted; its sounds then have no entry in the archive's
    // table.
    if (count <= 0)
        return true;
    // All found names are copied before the first Load, so the loading loop does not depend on the
    // search result staying in place.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        common::CStringWrapper name;
        m_archive->GetFoundName(&name, i);
        names.push_back(name.Str());
    }
    int tables = 0;
    for (const std::string& name : names) {
        IMemory* image = m_archive->Load(name.c_str(), 0);
        if (!image)
            continue;
        IEXReader* reader = CreateEXReaderFromBinary(image->GetBuffer(), image->GetSize());
        image->Release();
        if (!reader)
            return false;
        if (LoadSoundInfo(reader))
            ++tables;
        reader->Release();
    }
    // When there are time maps, at least one must hold the table. A map that does not load is
    // passed over, but one that loads and gives no reader fails the whole step.
    return tables > 0;
}

bool CSoundFileOBK::LoadSoundInfo(IEXReader* reader)
{
    IEXTableReader* table = reader ? reader->GetTable(kSoundInfoTable) : nullptr;
    if (!table)
        return false;
    const int rows = table->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        common::CStringWrapper name;
        table->GetString(&name, row, 0, "");
        // Names are stored in lower case, and a later row of the same name overwrites the earlier
        // one. The columns are name, group, loop start and loop end.
        SSoundInfo& info = m_archiveInfo[ToLowerASCII(name.Str())];
        info.loopStart = table->GetInt(row, 2, 0);
        info.loopEnd = table->GetInt(row, 3, 0);
        info.group = table->GetInt(row, 1, 0);
    }
    return true;
}

// The first source that has the name wins. The caller has to release the memory returned.
IMemory* CSoundFileOBK::LoadSound(const std::string& name) const
{
    if (IMemory* found = m_firstDebug.Load(name))
        return found;
    if (m_archive) {
        if (IMemory* found = m_archive->Load(name.c_str(), 0))
            return found;
    }
    return m_lastDebug.Load(name);
}

const SSoundInfo* CSoundFileOBK::FindArchiveSoundInfo(const std::string& name) const
{
    // The same lowering as on storing, so "BGM01" finds the entry "bgm01"; the debug folders
    // compare the case as it stands.
    const auto found = m_archiveInfo.find(ToLowerASCII(name));
    return found != m_archiveInfo.end() ? &found->second : nullptr;
}

// Follows the order of LoadSound, so a sound from the first debug folder comes with that file's
// own loop points.
const SSoundInfo* CSoundFileOBK::FindSoundInfo(const std::string& name) const
{
    if (const SSoundInfo* found = m_firstDebug.FindSoundInfo(name))
        return found;
    if (const SSoundInfo* found = FindArchiveSoundInfo(name))
        return found;
    return m_lastDebug.FindSoundInfo(name);
}

bool CSoundFileOBK::ExistsSound(const std::string& name) const
{
    return (m_archive && m_archive->Exists(name.c_str())) || m_firstDebug.Exists(name) || m_lastDebug.Exists(name);
}

int CSoundFileOBK::GetSoundLength(const std::string& name) const
{
    // Loads and opens the sound on each call just to measure it, so the cost grows with the file.
    IMemory* image = LoadSound(name);
    if (!image)
        return 0;
    auto* format = new CWaveFormat;
    ISoundData* data = CreateSoundData(image->GetBuffer(), image->GetSize(), format);
    int length = 0;
    if (data) {
        const auto size = static_cast<std::uint32_t>(data->GetSize());
        const int average = format->GetAvgBytesPerSec();
        // 441000 bytes at 176400 per second are 441000 * 1000 / 176400 = 2500 ms. The product
        // needs 64 bits, as it leaves the 32-bit range from about 4.3 million bytes on. A byte
        // rate of 0 would divide by zero and goes to BytesToMs instead.
        length = average != 0 ? static_cast<int>(static_cast<std::uint64_t>(size) * 1000 /
                                                 static_cast<std::uint32_t>(average))
                              : BytesToMs(*format, size);
        data->Release();
    }
    format->Release();
    image->Release();
    return length;
}

} // namespace zure
