#pragma once

#include "debug/debugfile/DebugTables.h"

#include <cstdint>
#include <vector>

namespace debugfile {

// The source line of every code offset, made once from the files' line
// tables. Line k of a file covers the offsets from its entry up to the
// entry of the next line with code; the last line with code covers
// nothing. Where ranges overlap (tables whose offsets fall) the first file
// wins, and within it the first line. The ranges are cut into disjoint
// runs sorted by offset, so that a lookup is one binary search.
class CLineIndex {
public:
    void Build(const std::vector<SSourceFile>& files);
    void Clear();

    bool Find(std::uint32_t offset, int& file, int& line) const;

private:
    struct SRun {
        std::uint32_t end; // one past the run's last offset
        std::int32_t file;
        std::int32_t line;
    };
    // Run starts apart from the rest, for a compact search.
    std::vector<std::uint32_t> m_starts;
    std::vector<SRun> m_runs;
};

} // namespace debugfile
