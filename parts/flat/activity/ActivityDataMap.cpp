/*
 * Keeps a scene's activities by name, each paired with the file it came from, and carries them
 * between files, save data and the scene. Reading from text or a file first refuses a registered
 * name, then builds the activity outside the map and inserts it only when the whole content was
 * accepted. Writing makes the new file the activity's source. That source matters later: Load
 * rebuilds the entries from the save data and has each activity with a source restored from its
 * file, whose bytes come through the activity engine.
 */
#include "parts/flat/activity/ActivityDataMap.h"

#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIScene.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "parts/flat/activity/ActivityKeys.h"

#include <climits>

namespace partsengine {

// The pointer leads into the map's own entry. It outlives the insertion of other names, but not
// this entry's removal or a Load, which clears the map.
CActivityData* CActivityDataMap::Find(const std::string& name)
{
    const auto entry = m_entries.find(name);
    return entry == m_entries.end() ? nullptr : &entry->second.activity;
}

const std::string* CActivityDataMap::FindSource(const std::string& name) const
{
    const auto entry = m_entries.find(name);
    return entry == m_entries.end() ? nullptr : &entry->second.source;
}

bool CActivityDataMap::Create(const std::string& name)
{
    if (m_entries.count(name))
        return false;
    Insert(name, "", CActivityData());
    return true;
}

// Callers must have refused a registered name already. Insert would keep the old entry without a
// word, and the parts just made would be left with no activity naming them.
bool CActivityDataMap::ReadBytes(const std::string& name, const std::string& source, const std::uint8_t* bytes,
                                 std::size_t size, CGUIScene* scene, bool includeHidden, const std::string& comment)
{
    CActivityData activity;
    std::string refusal;
    if (!activity.ReadEX(bytes, size, scene, includeHidden, &refusal)) {
        LogRefusal(comment, refusal);
        // A half-built tree that no activity names would stay for good.
        std::vector<int> userValues;
        // The user values are gathered only because the call demands them; they are dropped here.
        activity.RemovePartsFromScene(scene, userValues);
        return false;
    }
    Insert(name, source, std::move(activity));
    // The local activity has been moved from, so the stored one is looked up for its part numbers.
    SetRootPartComment(scene, *Find(name), comment);
    return true;
}

bool CActivityDataMap::ReadFromText(const std::string& name, const std::string& text, CGUIScene* scene,
                                    bool includeHidden)
{
    if (m_entries.count(name))
        return false;
    // The empty source marks the activity as having no file, so a later Load does not try to read
    // one.
    return ReadBytes(name, "", reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), scene, includeHidden,
                     activitykeys::kReadFromText);
}

bool CActivityDataMap::ReadFromFile(const std::string& name, const std::string& fileName, CGUIScene* scene,
                                    bool includeHidden)
{
    if (m_entries.count(name))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!m_engine || !m_engine->LoadActivity(fileName, bytes))
        return false;
    return ReadBytes(name, fileName, bytes.data(), bytes.size(), scene, includeHidden, fileName);
}

bool CActivityDataMap::WriteToFile(const std::string& name, const std::string& fileName, CGUIScene* scene)
{
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end())
        return false;
    // The text is complete before the file is touched, so a part that cannot be written leaves an
    // existing file as it was.
    std::string text;
    if (!entry->second.activity.WriteEXText(text, scene))
        return false;
    if (!m_engine || !m_engine->IsLooseFiles() || !IsPathInsideFolder(fileName) || text.size() > INT_MAX)
        return false;
    if (!WriteWholeFile(MakeStoragePath(fileName), text.data(), static_cast<int>(text.size())))
        return false;
    // Changed only after the write succeeded, because Load reads the activity again from this
    // name.
    entry->second.source = fileName;
    return true;
}

void CActivityDataMap::Insert(const std::string& name, const std::string& source, CActivityData&& activity)
{
    // Tested before the entry is built: building it moves the activity out of the caller's hands,
    // even if emplace then finds the name taken.
    if (!m_entries.count(name))
        m_entries.emplace(name, SEntry{source, std::move(activity)});
}

bool CActivityDataMap::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads in this same order: the count, then for each activity its name, its source and
    // its own data.
    maker.WriteInt32(GetCount());
    for (const auto& [name, entry] : m_entries) {
        maker.WriteString(name);
        maker.WriteString(entry.source);
        if (!entry.activity.Save(maker))
            return false;
    }
    return true;
}

bool CActivityDataMap::Load(int version, fileimage::CFileImageAnalyser& reader, CGUIScene* scene)
{
    // Drops the entries but not their parts, which belong to the scene. After a failure the
    // activities loaded so far stay registered.
    m_entries.clear();
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::string source;
        // Images before version 8 hold no source. It stays empty there, and RestoreActivity then
        // succeeds without reading a file.
        if (!reader.ReadCString(name) || (version >= 8 && !reader.ReadCString(source)))
            return false;
        CActivityData activity;
        if (!activity.Load(version, reader) || !RestoreActivity(activity, source, scene))
            return false;
        Insert(name, source, std::move(activity));
    }
    return true;
}

// False both when the file cannot be loaded and when its content is refused; only the second case
// leaves a line in the log here.
bool CActivityDataMap::RestoreActivity(CActivityData& activity, const std::string& source, CGUIScene* scene)
{
    // Made empty or read from text: no file to read again.
    if (source.empty())
        return true;
    std::vector<std::uint8_t> bytes;
    if (!m_engine || !m_engine->LoadActivity(source, bytes))
        return false;
    std::string refusal;
    if (activity.Restore(bytes.data(), bytes.size(), scene, &refusal))
        return true;
    LogRefusal(source, refusal);
    return false;
}

void CActivityDataMap::LogRefusal(const std::string& file, const std::string& refusal)
{
    WriteDebugLogLine(FormatString(activitykeys::kFileRefused, file.c_str(), refusal.c_str()));
}

bool CActivityDataMap::RemoveActivity(const std::string& name, std::vector<int>& userValues, CGUIScene* scene)
{
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end())
        return false;
    // The parts go before the entry, whose names and numbers are needed to find them.
    entry->second.activity.RemovePartsFromScene(scene, userValues);
    m_entries.erase(entry);
    return true;
}

void SetRootPartComment(CGUIScene* scene, const CActivityData& activity, const std::string& text)
{
    if (!scene)
        return;
    const int number = activity.GetPartNumber(activitykeys::kRootPart);
    // FindComponent, because the list's GetComponent would make a missing part anew.
    if (CGUIComponent* part = scene->GetStack().GetList().FindComponent(number))
        part->SetComment(text);
}

CActivityDataMap* GetActivityDataMap(CGUIScene& scene)
{
    // The scene's registry comes from the activity engine, the only maker of
    // registries.
    return static_cast<CActivityDataMap*>(scene.GetActivities());
}

} // namespace partsengine
