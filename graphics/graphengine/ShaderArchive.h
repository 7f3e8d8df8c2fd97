#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace graphengine {

// Numbered shader entries, stored plainly or as one zlib stream each, read
// from a game file (opened again for every read) or from a block in memory.
class CShaderArchive {
public:
    CShaderArchive() = default;
    CShaderArchive(const CShaderArchive&) = delete;
    CShaderArchive& operator=(const CShaderArchive&) = delete;
    virtual ~CShaderArchive();

    // path is relative to the start folder. An archive whose table size is
    // 0 or less opens (true) but stays closed.
    bool Open(const std::string& path);
    bool OpenMemory(const std::vector<std::uint8_t>& bytes);
    // True when out holds the entry's unpacked bytes.
    bool Read(std::uint32_t id, std::vector<std::uint8_t>& out);
    void Close();

    bool IsOpen() const { return m_mode != EMode::Closed; }
    std::size_t GetEntryCount() const { return m_entries.size(); }

private:
    enum class EMode { Closed, File, Memory };
    struct SEntry {
        std::uint32_t kind = 0;
        std::uint32_t offset = 0;
        std::uint32_t storedSize = 0;
        std::uint32_t unpackedSize = 0;
    };

    // The count and the entries that follow it within size bytes.
    bool ParseTable(const std::uint8_t* table, std::size_t size);
    bool ReadStoredBytes(const SEntry& entry, std::vector<std::uint8_t>& out);
    bool Inflate(const SEntry& entry, const std::uint8_t* stored, std::vector<std::uint8_t>& out);

    EMode m_mode = EMode::Closed;
    std::string m_path;
    std::vector<std::uint8_t> m_memory;
    std::map<std::uint32_t, SEntry> m_entries;
};

inline constexpr std::uint32_t kShaderArchiveVersion = 2;
inline constexpr std::uint32_t kShaderEntryStored = 0;
inline constexpr std::uint32_t kShaderEntryZlib = 1;

} // namespace graphengine
