#pragma once

#include "foundation/common/Memory.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <cstdint>
#include <map>
#include <string>

namespace cgmanager {

// What a loose picture file may hold: the largest picture the engine makes
// (64M pixels) stored plainly at four bytes a pixel, and room besides. A
// file past it is damaged.
inline constexpr std::uint32_t kMaxCGFileBytes = 512u << 20;

// A developer's folder of loose image files, indexed by file name without
// folder and last extension, so that a CG name finds its file whatever the
// file's extension and sub-folder. Only in debug mode; the index is built
// once and only read afterwards, from any thread.
class CDebugCGLoader {
public:
    virtual ~CDebugCGLoader() = default;

    // Replaces the index; scans the folder tree only when enabled.
    bool Register(bool enabled, const std::string& folder);

    bool Exists(const std::string& name) const;
    // The file's path; empty when the name has none.
    std::string GetPath(const std::string& name) const;
    // The file's whole bytes, or null (disabled, unknown, unreadable, empty).
    IMemory* LoadFile(const std::string& name) const;
    // The first 200 bytes of the file (all of a shorter one), or null.
    IMemory* ReadHead(const std::string& name) const;

private:
    void Scan(const std::string& folder);
    void AddFile(const std::string& path);
    const std::string* Find(const std::string& name) const;

    bool m_enabled = false;
    std::map<std::string, std::string> m_index;
};

} // namespace cgmanager
