#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IOBKFactory;

namespace partsengine {

// What the Flat and the activity engine share of where their files are:
// one game archive (the script's name followed by a file name) and, in
// debug mode, loose files in a sub-folder of the two debug folders.
class CEngineArchive {
public:
    CEngineArchive(int archiveId, const char* archiveName) : m_id(archiveId), m_archiveName(archiveName) {}
    ~CEngineArchive();
    CEngineArchive(const CEngineArchive&) = delete;
    CEngineArchive& operator=(const CEngineArchive&) = delete;

    // Takes the archive factory, reads debug mode and opens the archive when
    // its file exists; false without the factory, the main system or the
    // start ini.
    bool Initialize();
    // Lets go of the archive factory.
    void Clear();

    // The entry's bytes; false when there is no such entry or it cannot be
    // read. Any thread.
    bool Read(const std::string& name, std::vector<std::uint8_t>& bytes) const;
    bool Exists(const std::string& name) const;

    // Debug mode: loose files are read.
    bool IsLooseFiles() const { return m_looseFiles; }

private:
    int m_id;
    const char* m_archiveName;
    IOBKFactory* m_archives = nullptr;
    bool m_looseFiles = false;
};

// The path of a loose file: the first ("DebugData\01_First") or the last
// ("DebugData\02_Last") debug folder, its sub-folder, the name.
std::string MakeDebugFilePath(bool first, std::string_view folder, std::string_view name);
// A file (no folder) is there.
bool IsPresentFile(const std::string& path);

} // namespace partsengine
