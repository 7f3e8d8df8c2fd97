#pragma once

#include "parts/core/GUIEngineService.h"
#include "parts/flat/activity/ActivityData.h"

#include <map>
#include <string>
#include <vector>

namespace partsengine {

class CActivityEngine;

// A scene's activities by name, each with the file it was read from or last
// written to ("" for one made empty or read from text). Saved with the
// parts state as names and numbers; a load reads each file again and
// brings the scene's parts in line with it.
class CActivityDataMap final : public IActivityRegistry {
public:
    // The engine is the parts engine's; it outlives the registry.
    explicit CActivityDataMap(CActivityEngine* engine) : m_engine(engine) {}

    // Null for an unknown name.
    CActivityData* Find(const std::string& name);
    // The source file's name; null for an unknown name.
    const std::string* FindSource(const std::string& name) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // Each refuses a name that is registered before it reads or makes
    // anything. A read that fails deletes the parts it made and registers
    // nothing.
    bool Create(const std::string& name);
    bool ReadFromText(const std::string& name, const std::string& text, CGUIScene* scene, bool includeHidden);
    bool ReadFromFile(const std::string& name, const std::string& fileName, CGUIScene* scene, bool includeHidden);
    // Debug mode only; the file name stays inside the start folder. The
    // activity's source becomes the file.
    bool WriteToFile(const std::string& name, const std::string& fileName, CGUIScene* scene);
    // Moves the activity in unless the name is registered.
    void Insert(const std::string& name, const std::string& source, CActivityData&& activity);

    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, CGUIScene* scene) override;
    bool RemoveActivity(const std::string& name, std::vector<int>& userValues, CGUIScene* scene) override;
    // Reads the source file again into the loaded activity; one without a
    // source is kept as it was saved.
    bool RestoreActivity(CActivityData& activity, const std::string& source, CGUIScene* scene);

private:
    struct SEntry {
        std::string source;
        CActivityData activity;
    };

    // The comment names the file: its name, or that the text came from the
    // script.
    bool ReadBytes(const std::string& name, const std::string& source, const std::uint8_t* bytes, std::size_t size,
                   CGUIScene* scene, bool includeHidden, const std::string& comment);
    // Every refused file leaves one line in the log: its name and why.
    static void LogRefusal(const std::string& file, const std::string& refusal);

    std::map<std::string, SEntry> m_entries;
    CActivityEngine* m_engine;
};

// The comment of the activity's part named "ルートパーツ", when it exists
// (kept in debug mode only).
void SetRootPartComment(CGUIScene* scene, const CActivityData& activity, const std::string& text);

// The scene's activities; null when the engine has no activity engine.
CActivityDataMap* GetActivityDataMap(CGUIScene& scene);

} // namespace partsengine
