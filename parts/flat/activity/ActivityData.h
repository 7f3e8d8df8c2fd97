#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class IEXReader;
class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CGUIScene;

// One activity: the names under which it knows its parts with the numbers
// they have in the scene, the editor's closed and locked flags by name, the
// names taken out since it was read, its end keys, an extension text with
// an EX reader over it and a background image name. The parts belong to
// the scene; the activity refers to them by number and never deletes them
// on its own. Moved, never shared.
class CActivityData {
public:
    CActivityData() = default;
    // The extension reader goes from the main EX file's list; the parts stay.
    ~CActivityData();
    CActivityData(CActivityData&& other) noexcept;
    CActivityData& operator=(CActivityData&& other) noexcept;
    CActivityData(const CActivityData&) = delete;
    CActivityData& operator=(const CActivityData&) = delete;

    // --- Names, in byte order ---
    // False, nothing changed, when the name or the number is listed.
    bool AddPartName(const std::string& name, int number);
    // A listed name goes to the removed names; always true.
    bool RemovePartName(const std::string& name);
    void ClearPartNames();
    bool HasPartName(const std::string& name) const { return m_names.count(name) != 0; }
    // 0 when the name is not listed.
    int GetPartNumber(const std::string& name) const;
    bool HasPartNumber(int number) const { return m_namesByNumber.count(number) != 0; }
    // "" when no name has the number.
    std::string GetPartName(int number) const;
    int GetPartNameCount() const { return static_cast<int>(m_names.size()); }
    // False, outputs untouched, for an index outside the list.
    bool GetPartByIndex(int index, std::string& name, int& number) const;
    const std::map<std::string, int>& GetPartNames() const { return m_names; }
    const std::set<std::string>& GetRemovedNames() const { return m_removedNames; }

    // --- Editor flags ---
    void AddClosedName(const std::string& name) { m_closedNames.insert(name); }
    bool IsClosed(const std::string& name) const { return m_closedNames.count(name) != 0; }
    void AddLockedName(const std::string& name) { m_lockedNames.insert(name); }
    bool IsLocked(const std::string& name) const { return m_lockedNames.count(name) != 0; }

    // --- End keys, ascending ---
    void AddEndKey(int key) { m_endKeys.insert(key); }
    void RemoveEndKey(int key) { m_endKeys.erase(key); }
    bool HasEndKey(int key) const { return m_endKeys.count(key) != 0; }
    int GetEndKeyCount() const { return static_cast<int>(m_endKeys.size()); }
    // 0 for an index outside the keys.
    int GetEndKey(int index) const;

    // --- Extension and background image ---
    // Stores the text and registers a reader over it with the main EX file;
    // text that does not analyse registers none (the id stays -1).
    void SetExtension(const std::string& text);
    const std::string& GetExtension() const { return m_extension; }
    int GetExtensionReaderId() const { return m_extensionReaderId; }
    void SetBackgroundImage(const std::string& name) { m_backgroundImage = name; }
    const std::string& GetBackgroundImage() const { return m_backgroundImage; }

    // --- Scene and persistence ---
    // One user value per name, in name order (-1 for a missing part); every
    // part but system parts deleted; then Clear. Nothing without a scene.
    void RemovePartsFromScene(CGUIScene* scene, std::vector<int>& userValues);
    // Everything but the end keys.
    void Clear();
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Reads the save data into a fresh activity; images before version 8
    // hold none. False at the first short or damaged field.
    bool Load(int partsStateVersion, fileimage::CFileImageAnalyser& reader);

    // --- The activity file (ActivityDataEX.cpp) ---
    // Appends the whole file text; false without a scene or when a part
    // cannot be written.
    bool WriteEXText(std::string& out, CGUIScene* scene) const;
    // Reads a file (EX text or byte form) into this activity, making its
    // parts in the scene; parts left hidden in the editor are skipped unless
    // includeHidden. What was made before a failure stays (the registry
    // deletes it). A refused file's reason goes to refusal where one is
    // given: the analysis' lines, or the part that could not be made or read.
    bool ReadEX(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene, bool includeHidden,
                std::string* refusal = nullptr);

    // --- Restore after a parts-state load (ActivityDataRestore.cpp) ---
    // Brings the scene's parts in line with the activity's file: parts no
    // longer in it go, parts new in it are made, linked and read. A refused
    // file's reason goes to refusal where one is given.
    bool Restore(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene, std::string* refusal = nullptr);

private:
    struct SReadContext;

    void EraseName(std::map<std::string, int>::iterator entry);
    void ReleaseExtensionReader();
    // Registers a counted reader under a new id as the extension reader.
    void RegisterExtensionReader(IEXReader* reader);
    // A reader over a file to read or restore from; null, with the reason,
    // when the file is refused before its parts.
    static IEXReader* OpenFile(const std::uint8_t* bytes, std::size_t size, CGUIScene* scene, std::string& refusal);
    static bool SkipOldGroups(fileimage::CFileImageAnalyser& reader);
    bool LoadEndKeys(fileimage::CFileImageAnalyser& reader);
    void AddEndKeys(IEXTreeReader* root);

    // The file's writer.
    bool WriteTree(std::string& out, CGUIScene* scene) const;
    bool WriteBlock(std::string& out, CGUIScene* scene, int number, const std::string& prefix) const;
    bool CollectChildNumbers(std::vector<int>& out, int number, CGUIScene* scene) const;

    // The file's reader: three passes over the parts tree.
    bool ReadTree(IEXTreeReader* node, const SReadContext& context);
    bool CreateParts(const std::string& name, IEXTreeReader* node, const SReadContext& context);
    bool ReadParts(const std::string& name, IEXTreeReader* node, const SReadContext& context);
    bool AttachRadioButtonBoxes(const std::string& name, IEXTreeReader* node, const SReadContext& context);
    bool AddPart(IEXTreeReader* node, CGUIScene* scene, int number, const std::string& name);
    bool ReadPart(int partsVersion, int version, IEXTreeReader* node, CGUIScene* scene, int number) const;
    // Gives the part the next free number of the scene's own range and
    // adds it; the number goes back, and the reason to refusal, when that
    // fails.
    bool AddNewPart(IEXTreeReader* node, CGUIScene* scene, const std::string& name, std::string& refusal);
    void LinkChild(CGUIScene* scene, int parentNumber, int childNumber) const;

    std::map<std::string, int> m_names;
    // The same entries by number (numbers are unique): the part writers ask
    // for the name of every link they write.
    std::unordered_map<int, const std::string*> m_namesByNumber;
    std::set<std::string> m_closedNames;
    std::set<std::string> m_lockedNames;
    std::set<std::string> m_removedNames;
    std::set<int> m_endKeys;
    int m_extensionReaderId = -1;
    std::string m_extension;
    std::string m_backgroundImage;
};

} // namespace partsengine
