/*
 * Turns the line tables of the source files into sorted, disjoint runs of code offsets and looks
 * offsets up in them. CollectRanges makes half-open ranges from neighbouring lines with code,
 * Build sweeps over their bounds with the open ranges in a heap, and Find searches the result. The
 * runs are a snapshot: after a change to the tables, Build has to run again.
 */
#include "debug/debugfile/LineIndex.h"

#include <algorithm>
#include <queue>
#include <tuple>

namespace debugfile {

namespace {

constexpr std::uint32_t kNoCode = 0xFFFFFFFFu;

struct SRange {
    std::uint32_t start;
    std::uint32_t end;
    std::int32_t file;
    std::int32_t line;

    // The range that answers where several cover an offset.
    bool Precedes(const SRange& other) const { return std::tie(file, line) < std::tie(other.file, other.line); }
};

std::vector<SRange> CollectRanges(const std::vector<SSourceFile>& files)
{
    std::vector<SRange> ranges;
    for (std::size_t file = 0; file < files.size(); ++file) {
        const std::vector<std::int32_t>& lines = files[file].lines;
        std::size_t previous = lines.size(); // the last line with code so far
        for (std::size_t line = 0; line < lines.size(); ++line) {
            const auto offset = static_cast<std::uint32_t>(lines[line]);
            if (offset == kNoCode)
                continue;
            if (previous < lines.size()) {
                const auto start = static_cast<std::uint32_t>(lines[previous]);
                if (start < offset)
                    ranges.push_back({start, offset, static_cast<std::int32_t>(file), static_cast<std::int32_t>(previous)});
            }
            previous = line;
        }
    }
    return ranges;
}

} // namespace

void CLineIndex::Clear()
{
    m_starts.clear();
    m_runs.clear();
}

void CLineIndex::Build(const std::vector<SSourceFile>& files)
{
    Clear();
    std::vector<SRange> ranges = CollectRanges(files);
    std::stable_sort(ranges.begin(), ranges.end(), [](const SRange& a, const SRange& b) { return a.start < b.start; });

    // Walk the offsets where a range starts or ends; between two of them the
    // same ranges are open, and the one that precedes the others answers.
    std::vector<std::uint32_t> bounds;
    bounds.reserve(ranges.size() * 2);
    for (const SRange& range : ranges) {
        bounds.push_back(range.start);
        bounds.push_back(range.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // priority_queue puts its greatest element on top, so the order is reversed to bring up the
    // lowest file and line.
    const auto later = [](const SRange& a, const SRange& b) { return b.Precedes(a); };
    std::priority_queue<SRange, std::vector<SRange>, decltype(later)> open(later);
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::uint32_t start = bounds[i];
        while (next < ranges.size() && ranges[next].start == start)
            open.push(ranges[next++]);
        // Ended ranges deeper in the heap may stay; they are dropped once they reach the top.
        while (!open.empty() && open.top().end <= start)
            open.pop();
        if (open.empty())
            continue;
        const SRange& top = open.top();
        const std::uint32_t end = bounds[i + 1];
        // Joins touching pieces of one line: with file 0 on [0, 10) and file 1 on [4, 14), the
        // pieces [0, 4) and [4, 10) become one run, followed by [10, 14) for file 1.
        if (!m_runs.empty() && m_runs.back().end == start && m_runs.back().file == top.file &&
            m_runs.back().line == top.line) {
            m_runs.back().end = end;
            continue;
        }
        m_starts.push_back(start);
        m_runs.push_back({end, top.file, top.line});
    }
}

bool CLineIndex::Find(std::uint32_t offset, int& file, int& line) const
{
    // The candidate is the last run that starts at or before the offset; the end check rejects
    // offsets in a gap between runs.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    if (after != m_starts.begin()) {
        const SRun& run = m_runs[static_cast<std::size_t>(after - m_starts.begin() - 1)];
        if (offset < run.end) {
            file = run.file;
            line = run.line;
            return true;
        }
    }
    file = -1;
    line = -1;
    return false;
}

} // namespace debugfile
