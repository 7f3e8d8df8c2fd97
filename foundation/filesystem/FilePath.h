#pragma once

#include <string>
#include <string_view>

namespace filesystem {

// A path (engine text) built by the setters below, each of which replaces
// the whole path, and read as a plain string. Scans step over two-byte
// characters whole, so a trail byte 0x5C never counts as a '\'.
class CFilePath {
public:
    CFilePath() = default;
    explicit CFilePath(std::string_view path) : m_path(path) {}

    // The running executable's full file name.
    void SetModulePath();
    // The user's documents or application-data folder (made when missing);
    // the start folder when the system cannot give one.
    void SetDocumentsFolder();
    void SetAppDataFolder();
    // start folder\DebugData\01_First and ...\02_Last, where debug mode takes
    // loose copies of data files from.
    void SetDebugFirstFolder();
    void SetDebugLastFolder();

    // AddBackslash, then the name.
    void Append(std::string_view name);
    // One '\' unless the path is empty or already ends in one.
    void AddBackslash();
    // Drops a final '\', except from a root ("C:\", or "\" on this host).
    void RemoveBackslash();

    // The text before the last '\'; "" when there is none.
    std::string GetDirectory() const;
    // The text after the last '\'; the whole path when there is none.
    std::string GetFileName() const;

    const std::string& Get() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }

private:
    void SetHostFolder(const std::string& hostFolder);
    void SetDebugFolder(const char* last);

    std::string m_path;
};

} // namespace filesystem
