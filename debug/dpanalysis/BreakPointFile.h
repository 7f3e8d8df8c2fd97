#pragma once

#include "foundation/debuglog/FloodTeller.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dpanalysis {

// The breakpoints the script-debugger program and the engine share, as
// source positions: "DP\BreakPointFile.txt" below the start folder, five
// lines per breakpoint (file name, 1-based line, "1" or "0" for enabled,
// the condition's text, the condition's kind), each ended by CR LF. Every
// change is written at once; a save that fails is not told and keeps the
// records.
class CBreakPointFile {
public:
    struct SPoint {
        std::string fileName;
        // 0-based here, 1-based in the file.
        int line = 0;
        bool enabled = true;
        std::string condition;
        int kind = 0;

        bool operator==(const SPoint&) const = default;
    };

    // The path of the game's file ("DP\BreakPointFile.txt" below the start
    // folder).
    CBreakPointFile();
    explicit CBreakPointFile(std::string path) : m_path(std::move(path)) {}
    virtual ~CBreakPointFile() = default;

    // What the file may hold: room for tens of thousands of breakpoints,
    // more than a debugging session sets, and little for the game to read.
    static constexpr std::uint32_t kMaxFileBytes = 1u << 20;

    // Reads the file; a missing file, a folder or a read failure leaves no
    // records. A file larger than its bound is refused with a line in the
    // log (false), the records kept as they were.
    bool Load();
    // The records read from a file's bytes, in time linear in their
    // length.
    static std::vector<SPoint> Parse(std::string_view bytes);
    // The file's bytes for the records.
    static std::string Format(const std::vector<SPoint>& points);

    // Appends an enabled record without a condition, also when one of that
    // position exists.
    void Add(const std::string& fileName, int line);
    // The first record of that position; nothing when there is none.
    void Remove(const std::string& fileName, int line);
    void SetEnabled(const std::string& fileName, int line, bool enabled);
    bool Save() const;

    const std::vector<SPoint>& GetPoints() const { return m_points; }
    const std::string& GetPath() const { return m_path; }

private:
    std::vector<SPoint>::iterator Find(const std::string& fileName, int line);

    std::string m_path;
    std::vector<SPoint> m_points;
    debuglog::CFloodTeller m_refusals{"dpanalysis: ", " reloads of the breakpoint file were refused for its size"};
};

} // namespace dpanalysis
