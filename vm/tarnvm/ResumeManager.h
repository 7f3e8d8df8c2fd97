#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvm {

class CMemoryFileCompress;
class CReadFile;
class CWriteFile;

// Keeps resume images under the names the script gives them: a name that
// begins with "<memory>" stays, uncompressed, in memory for the machine's
// life; any other name is a file of the save folder. Main thread only.
class CResumeManager {
public:
    static constexpr std::string_view kMemoryPrefix = "<memory>";

    // Borrows the machine's compression service, which outlives it.
    explicit CResumeManager(CMemoryFileCompress& compress) : m_compress(compress) {}
    CResumeManager(const CResumeManager&) = delete;
    CResumeManager& operator=(const CResumeManager&) = delete;

    static bool IsMemoryName(std::string_view name) { return name.starts_with(kMemoryPrefix); }

    // The writer's image under the name; `compress` wraps a file in the
    // compressed envelope.
    bool Store(const std::string& name, const CWriteFile& writer, bool compress);
    // The image of that name into the reader, position 0; `expand` unwraps
    // a file's envelope (an empty image is then a failure).
    bool Fetch(const std::string& name, CReadFile& reader, bool expand);
    // Fetch with `expand`, a memory image lent to the reader rather than
    // copied: nothing may store, copy onto or delete that name while the
    // reader reads it.
    bool Lend(const std::string& name, CReadFile& reader);
    bool Exists(const std::string& name) const;
    // True when nothing of that name is left.
    bool Delete(const std::string& name);
    // File to file and memory to memory copy the bytes as they are; file to
    // memory expands and memory to file compresses.
    bool Copy(const std::string& destination, const std::string& source);

private:
    bool StoreBytes(const std::string& name, const std::uint8_t* data, int length, bool compress);

    CMemoryFileCompress& m_compress;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_images;
};

} // namespace tarnvm
