#pragma once

#include "data/obkfactory/OBKFactory.h"
#include "parts/core/GUIEngineService.h"
#include "parts/flat/EngineArchive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// Finds activity files and reads their bytes: the activity archive (the
// script's name followed by "Pact.obk", archive 4), and in debug mode loose
// ".pact" files in "DebugData\01_First\Activity" before it and in
// "DebugData\02_Last\Activity" after it, then the name itself as a path
// below the start folder. Names leading out of those folders find nothing
// loose. Keeps no cache and parses nothing; one per engine root, shared by
// its scenes' registries.
class CActivityEngine final : public IGUIEngineService {
public:
    CActivityEngine() = default;
    ~CActivityEngine() override;
    CActivityEngine(const CActivityEngine&) = delete;
    CActivityEngine& operator=(const CActivityEngine&) = delete;

    // False without the archive factory, the main system or the start ini;
    // a missing archive file is no failure.
    bool Initialize() override;
    std::unique_ptr<IActivityRegistry> MakeActivityRegistry() override;

    // The bytes of the activity; false, logged, when it is found nowhere,
    // and false, not logged, when a file found cannot be read.
    bool LoadActivity(const std::string& name, std::vector<std::uint8_t>& bytes);
    bool LoadFromArchive(const std::string& name, std::vector<std::uint8_t>& bytes);
    // Whether LoadActivity would find a file or entry (it may still fail to
    // read it).
    bool ExistsActivity(const std::string& name);
    // Debug mode: loose files are read, and activities may be written.
    bool IsLooseFiles() const { return m_archive.IsLooseFiles(); }

private:
    CEngineArchive m_archive{obkfactory::kPactArchive, "Pact.obk"};
};

// The loose file of the name (its extension replaced by ".pact") in the
// first and the last debug folder.
std::string MakeFirstActivityPath(const std::string& name);
std::string MakeLastActivityPath(const std::string& name);

class CGUIEngine;

// Registers the activity engine with the parts engine root: engines made
// from now on own one.
void RegisterActivityEngine();
// The engine root's activity engine; null when it was made without one.
CActivityEngine* GetActivityEngine(const CGUIEngine& engine);

} // namespace partsengine
