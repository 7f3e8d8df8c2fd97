/*
 * Finds an activity's bytes by name and hands them back unparsed. LoadActivity tries the first
 * debug file, the archive, the last debug file and the storage path in that order, and stops at
 * the first source that has the name. The three loose sources take part only when the archive
 * object reports loose files and the name stays inside its folder. ExistsActivity asks the same
 * sources but reads nothing. RegisterActivityEngine puts the maker of this engine under the
 * Activity service, and GetActivityEngine fetches it from there.
 */
#include "parts/flat/activity/ActivityEngine.h"

#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/EngineArchive.h"
#include "parts/flat/activity/ActivityDataMap.h"
#include "parts/flat/activity/ActivityKeys.h"

namespace partsengine {

namespace {

// The dot is part of it, as it is appended straight to the name without its extension: "menu.x"
// becomes "menu.pact".
constexpr char kExtension[] = ".pact";
// A parts tree of an activity: no writer comes near this.
constexpr std::uint32_t kMaxActivityFileBytes = 64u << 20;

std::string MakeDebugActivityPath(bool first, const std::string& name)
{
    return MakeDebugFilePath(first, "Activity", RemoveExtension(name) + kExtension);
}

} // namespace

std::string MakeFirstActivityPath(const std::string& name)
{
    return MakeDebugActivityPath(true, name);
}

std::string MakeLastActivityPath(const std::string& name)
{
    return MakeDebugActivityPath(false, name);
}

CActivityEngine::~CActivityEngine() = default;

bool CActivityEngine::Initialize()
{
    return m_archive.Initialize();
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
    const bool loose = IsLooseFiles() && IsPathInsideFolder(name);
    if (loose) {
        const std::string first = MakeFirstActivityPath(name);
        // A file present here settles the result: if it cannot be read, the load fails and does
        // not go on to the archive.
        if (IsPresentFile(first))
            return ReadWholeFile(first, kMaxActivityFileBytes, bytes) == EBoundedRead::Read;
    }
    if (LoadFromArchive(name, bytes))
        return true;
    if (loose) {
        const std::string last = MakeLastActivityPath(name);
        if (IsPresentFile(last))
            return ReadWholeFile(last, kMaxActivityFileBytes, bytes) == EBoundedRead::Read;
        // Unlike the two debug folders, the storage path takes the name with its own extension.
        if (StorageFileExists(name))
            return ReadWholeFile(MakeStoragePath(name), kMaxActivityFileBytes, bytes) == EBoundedRead::Read;
    }
    WriteDebugLogLine(FormatString(activitykeys::kFileMissing, name.c_str()));
    return false;
}

bool CActivityEngine::LoadFromArchive(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    return m_archive.Read(name, bytes);
}

bool CActivityEngine::ExistsActivity(const std::string& name)
{
    // The order does not matter here, since one hit is enough.
    if (IsLooseFiles() && IsPathInsideFolder(name) &&
        (IsPresentFile(MakeFirstActivityPath(name)) || IsPresentFile(MakeLastActivityPath(name)) ||
         StorageFileExists(name)))
        return true;
    return m_archive.Exists(name);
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
