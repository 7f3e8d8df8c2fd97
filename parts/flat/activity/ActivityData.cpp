/*
 * Keeps the parts of an activity by name and by number, the names taken out of it, its end keys,
 * and an extension text whose parsed reader is registered with the main EX library. The number map
 * points at the key strings inside the name map, so the two are changed together. Saving writes
 * the names, the removed names and the end keys; loading reads them in the same order and steps
 * around what other data versions hold. The reader's id belongs to this object and is given back
 * when the text changes, on clearing and on destruction.
 */
#include "parts/flat/activity/ActivityData.h"

#include "data/exfile/EXReaderCreators.h"
#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIScene.h"
#include "parts/flat/activity/ActivityKeys.h"

#include <climits>
#include <iterator>
#include <utility>

namespace partsengine {

namespace {

// Load branches on this number: removed names are read from version 3 on, and a group block is
// skipped below 6. A change to what Save writes needs a new number and a matching branch there.
constexpr int kSaveVersion = 6;

} // namespace

CActivityData::~CActivityData()
{
    ReleaseExtensionReader();
}

// Moving a map keeps its nodes, so the pointers in the number map stay valid in the new object.
// The reader id is swapped for -1, which leaves a single owner to release it. Clear does not touch
// the end keys, hence the separate call.
CActivityData::CActivityData(CActivityData&& other) noexcept
    : m_names(std::move(other.m_names)), m_namesByNumber(std::move(other.m_namesByNumber)),
      m_closedNames(std::move(other.m_closedNames)), m_lockedNames(std::move(other.m_lockedNames)),
      m_removedNames(std::move(other.m_removedNames)), m_endKeys(std::move(other.m_endKeys)),
      m_extensionReaderId(std::exchange(other.m_extensionReaderId, -1)), m_extension(std::move(other.m_extension)),
      m_backgroundImage(std::move(other.m_backgroundImage))
{
    other.Clear();
    other.m_endKeys.clear();
}

CActivityData& CActivityData::operator=(CActivityData&& other) noexcept
{
    if (this != &other) {
        // The reader held so far has to go before its id is overwritten, or nothing could release
        // it any more.
        ReleaseExtensionReader();
        m_names = std::move(other.m_names);
        m_namesByNumber = std::move(other.m_namesByNumber);
        m_closedNames = std::move(other.m_closedNames);
        m_lockedNames = std::move(other.m_lockedNames);
        m_removedNames = std::move(other.m_removedNames);
        m_endKeys = std::move(other.m_endKeys);
        m_extensionReaderId = std::exchange(other.m_extensionReaderId, -1);
        m_extension = std::move(other.m_extension);
        m_backgroundImage = std::move(other.m_backgroundImage);
        other.Clear();
        other.m_endKeys.clear();
    }
    return *this;
}

// Name and number must both be free: with "a" as 5, neither "b" as 5 nor "a" as 6 is added, and
// both maps stay as they were.
bool CActivityData::AddPartName(const std::string& name, int number)
{
    if (HasPartNumber(number))
        return false;
    const auto [entry, added] = m_names.emplace(name, number);
    if (!added)
        return false;
    // The pointer holds because a map node does not move while its entry exists.
    m_namesByNumber.emplace(number, &entry->first);
    return true;
}

// The number's entry goes first: it points into the name's node, and the number is read from that
// node.
void CActivityData::EraseName(std::map<std::string, int>::iterator entry)
{
    m_namesByNumber.erase(entry->second);
    m_names.erase(entry);
}

// An unknown name also gives true, but it is not recorded as removed.
bool CActivityData::RemovePartName(const std::string& name)
{
    const auto entry = m_names.find(name);
    if (entry != m_names.end()) {
        m_removedNames.insert(name);
        EraseName(entry);
    }
    return true;
}

// Unlike Clear, this records each name as removed, so a later Save carries them.
void CActivityData::ClearPartNames()
{
    for (const auto& [name, number] : m_names)
        m_removedNames.insert(name);
    m_names.clear();
    m_namesByNumber.clear();
}

// 0 stands for an unknown name; Load accepts no part number below 1.
int CActivityData::GetPartNumber(const std::string& name) const
{
    const auto entry = m_names.find(name);
    return entry == m_names.end() ? 0 : entry->second;
}

std::string CActivityData::GetPartName(int number) const
{
    const auto entry = m_namesByNumber.find(number);
    return entry == m_namesByNumber.end() ? std::string() : *entry->second;
}

// The index follows the sorted names, not the numbers: with "b" as 1 and "a" as 2, index 0 gives
// "a" and 2. Adding or removing a name can shift the indices after it.
bool CActivityData::GetPartByIndex(int index, std::string& name, int& number) const
{
    if (index < 0 || index >= GetPartNameCount())
        return false;
    const auto entry = std::next(m_names.begin(), index);
    name = entry->first;
    number = entry->second;
    return true;
}

// An index out of range gives 0, which may also be a stored key, so callers should go by the
// count.
int CActivityData::GetEndKey(int index) const
{
    if (index < 0 || index >= GetEndKeyCount())
        return 0;
    return *std::next(m_endKeys.begin(), index);
}

void CActivityData::ReleaseExtensionReader()
{
    // The id becomes -1 as it is handed over, so a second call does nothing.
    if (m_extensionReaderId != -1)
        ReleaseMainEXReader(std::exchange(m_extensionReaderId, -1));
}

// Takes over the caller's reference and drops it at the end in either case. Without a library or a
// free id the reader is not registered and the id stays -1.
void CActivityData::RegisterExtensionReader(IEXReader* reader)
{
    ReleaseExtensionReader();
    mainexfile::CMainEXFile* library = GetMainEXFile();
    const int id = library ? library->AllocateID() : -1;
    if (id != -1) {
        // The library takes its own reference.
        SetMainEXReader(id, reader);
        m_extensionReaderId = id;
    }
    reader->Release();
}

void CActivityData::SetExtension(const std::string& text)
{
    ReleaseExtensionReader();
    // The text is kept even when it is too long for the reader's int length or no reader can be
    // made from it; only the registered reader is then missing.
    m_extension = text;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return;
    IEXReader* reader =
        CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (reader)
        RegisterExtensionReader(reader);
}

// The user values are appended in name order, one for each part, including those whose access is
// blocked. Blocked parts stay in the scene, yet their names are dropped here with the rest. A null
// scene changes nothing.
void CActivityData::RemovePartsFromScene(CGUIScene* scene, std::vector<int>& userValues)
{
    if (!scene)
        return;
    CGUIControllerStack& stack = scene->GetStack();
    for (const auto& [name, number] : m_names) {
        userValues.push_back(scene->GetPartUserValue(number));
        if (!stack.IsAccessBlocked(number))
            stack.GetList().DeleteComponent(number);
    }
    Clear();
}

// The end keys survive this; the move operations clear them on their own.
void CActivityData::Clear()
{
    m_names.clear();
    m_namesByNumber.clear();
    m_lockedNames.clear();
    m_closedNames.clear();
    m_removedNames.clear();
    ReleaseExtensionReader();
    m_extension.clear();
    m_backgroundImage.clear();
}

// The order here is the order Load reads in. The closed and locked names, the extension text and
// the background image are not written.
bool CActivityData::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(kSaveVersion);
    maker.WriteInt32(GetPartNameCount());
    for (const auto& [name, number] : m_names) {
        maker.WriteString(name);
        maker.WriteInt32(number);
    }
    maker.WriteInt32(static_cast<int>(m_removedNames.size()));
    for (const std::string& name : m_removedNames)
        maker.WriteString(name);
    maker.WriteInt32(GetEndKeyCount());
    for (const int key : m_endKeys)
        maker.WriteInt32(key);
    return true;
}

// Parts states below version 8 count as loaded without a read. Nothing is cleared first, so a name
// or number already held, or one that appears twice in the record, makes the load fail. What was
// read before a failure stays.
bool CActivityData::Load(int partsStateVersion, fileimage::CFileImageAnalyser& reader)
{
    if (partsStateVersion < 8)
        return true;
    std::int32_t dataVersion = 0;
    std::int32_t count = 0;
    if (!reader.ReadInt32(dataVersion) || !reader.ReadInt32(count))
        return false;
    // The counts are unsigned: a huge one ends at the end of the data.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
        std::string name;
        std::int32_t number = 0;
        // A part below 1 has no place in a scene: the record is damaged.
        if (!reader.ReadCString(name) || !reader.ReadInt32(number) || number < 1 || !AddPartName(name, number))
            return false;
    }
    if (dataVersion >= 3) {
        std::int32_t removed = 0;
        if (!reader.ReadInt32(removed))
            return false;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(removed); ++i) {
            std::string name;
            if (!reader.ReadCString(name))
                return false;
            m_removedNames.insert(std::move(name));
        }
    }
    // The old groups lie between the removed names and the end keys, so they must be passed for
    // the keys to be read from the right place.
    if (dataVersion < 6 && !SkipOldGroups(reader))
        return false;
    return LoadEndKeys(reader);
}

// Each group is a string, a count, that many strings and four more bytes. A count of 0 or below
// skips nothing.
bool CActivityData::SkipOldGroups(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t groups = 0;
    if (!reader.ReadInt32(groups))
        return false;
    for (std::int32_t group = 0; group < groups; ++group) {
        std::string text;
        std::int32_t names = 0;
        if (!reader.ReadCString(text) || !reader.ReadInt32(names))
            return false;
        for (std::int32_t i = 0; i < names; ++i) {
            if (!reader.ReadCString(text))
                return false;
        }
        if (!reader.Skip(4))
            return false;
    }
    return true;
}

// Keys are added to those already held, and a negative count reads none.
bool CActivityData::LoadEndKeys(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t key = 0;
        if (!reader.ReadInt32(key))
            return false;
        m_endKeys.insert(key);
    }
    return true;
}

// Adds to the keys already held instead of replacing them.
void CActivityData::AddEndKeys(IEXTreeReader* root)
{
    const common::CEXArrayReader keys(common::CEXTreeReader(root).GetArray(activitykeys::kEndKeys));
    for (int i = 0; i < keys.GetCount(); ++i)
        m_endKeys.insert(keys.GetInt(i, 0));
}

} // namespace partsengine
