#include "debug/dpanalysis/BreakPointFile.h"

#include "debug/debugplugin/ScanNumber.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace dpanalysis {

CBreakPointFile::CBreakPointFile() : m_path(MakeStoragePath("DP\\BreakPointFile.txt")) {}

bool CBreakPointFile::Load()
{
    // Judged by its size before a byte is read: a damaged file, or one
    // that costs its maker nothing (a sparse gigabyte), is not to cost the
    // game its copy. A program may have it read again and again, so a
    // flood of refusals is told once.
    std::vector<std::uint8_t> bytes;
    switch (ReadWholeFile(m_path, kMaxFileBytes, bytes, m_refusals)) {
    case EBoundedRead::TooLarge: return false;
    case EBoundedRead::Failed: m_points.clear(); return true;
    case EBoundedRead::Read: break;
    }
    m_points = Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

std::vector<CBreakPointFile::SPoint> CBreakPointFile::Parse(std::string_view bytes)
{
    std::vector<SPoint> points;
    int field = 0;
    // A number that does not scan keeps its line, and the next line joins
    // it to be scanned again for the same field. Only blanks, and a sign
    // after them, can still be followed by a number: the sign is all that
    // is kept of such lines, and once anything else failed to scan no
    // number can follow, nor any further record.
    std::string joined;
    std::size_t start = 0;
    // Lines end at LF, with a CR before it dropped; what follows the last
    // LF is no line.
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        int number = 0;
        switch (field) {
        case 0: points.push_back({std::string(line), 0, true, "", 0}); break;
        case 2: points.back().enabled = line != "0"; break;
        case 3: points.back().condition = line; break;
        case 1:
        case 4:
            // Blanks before the number count for nothing.
            if (joined.empty())
                line = debugplugin::SkipScanBlanks(line);
            if (line.empty())
                continue;
            joined += line;
            if (!debugplugin::ScanInt(joined, number)) {
                if (joined != "+" && joined != "-")
                    return points;
                continue;
            }
            joined.clear();
            if (field == 1)
                points.back().line = static_cast<int>(static_cast<std::uint32_t>(number) - 1u);
            else
                points.back().kind = number;
            break;
        }
        field = (field + 1) % 5;
    }
    return points;
}

std::string CBreakPointFile::Format(const std::vector<SPoint>& points)
{
    std::string text;
    for (const SPoint& point : points) {
        text += point.fileName + "\r\n";
        text += FormatString("%d", static_cast<int>(static_cast<std::uint32_t>(point.line) + 1u)) + "\r\n";
        text += point.enabled ? "1\r\n" : "0\r\n";
        text += point.condition + "\r\n";
        text += FormatString("%d", point.kind) + "\r\n";
    }
    return text;
}

bool CBreakPointFile::Save() const
{
    const std::string text = Format(m_points);
    return WriteWholeFile(m_path, text.data(), static_cast<int>(text.size()));
}

std::vector<CBreakPointFile::SPoint>::iterator CBreakPointFile::Find(const std::string& fileName, int line)
{
    return std::find_if(m_points.begin(), m_points.end(),
                        [&](const SPoint& point) { return point.fileName == fileName && point.line == line; });
}

void CBreakPointFile::Add(const std::string& fileName, int line)
{
    m_points.push_back({fileName, line, true, "", 0});
    Save();
}

void CBreakPointFile::Remove(const std::string& fileName, int line)
{
    const auto found = Find(fileName, line);
    if (found == m_points.end())
        return;
    m_points.erase(found);
    Save();
}

void CBreakPointFile::SetEnabled(const std::string& fileName, int line, bool enabled)
{
    const auto found = Find(fileName, line);
    if (found == m_points.end())
        return;
    found->enabled = enabled;
    Save();
}

} // namespace dpanalysis
