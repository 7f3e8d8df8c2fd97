/*
 * Cuts and joins path names held as Shift-JIS bytes. One forward walk, ScanPath, notes the last
 * separator, the extension's dot and whether the path ends in a separator; the functions that
 * split or join a path slice it by those marks. ToLowerASCII and IsPathInsideFolder walk the bytes
 * themselves but step over two-byte characters in the same way.
 */
#include "foundation/common/PathString.h"

namespace {

// Where the separators of a path lie, found in one character-wise walk. The
// host takes '/' for a separator as well as '\\', so both count here: a name
// like "a/b" names a folder below another, and making or finding it must cut
// it where the host does.
struct SPathMarks {
    static constexpr std::size_t kNone = std::string_view::npos;

    std::size_t lastSeparator = kNone; // last '\\' or '/'
    std::size_t extensionDot = kNone; // last '.' after lastSeparator
    bool endsWithSeparator = false;
};

// Walks forward because a byte's role depends on the one before it: 0x5C after a lead byte is half
// a character, and a search from the end could not tell.
SPathMarks ScanPath(std::string_view path)
{
    SPathMarks marks;
    std::size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c))) {
            // A lone lead byte at the end is still the last character.
            marks.endsWithSeparator = false;
            i += 2;
            continue;
        }
        const bool separator = c == '\\' || c == '/';
        if (separator) {
            marks.lastSeparator = i;
            // A dot before a separator belongs to a folder name: "a.b\c" has no extension.
            marks.extensionDot = SPathMarks::kNone;
        } else if (c == '.') {
            marks.extensionDot = i;
        }
        marks.endsWithSeparator = separator;
        ++i;
    }
    return marks;
}

} // namespace

std::string GetFileExtension(std::string_view path)
{
    const SPathMarks marks = ScanPath(path);
    if (marks.extensionDot == SPathMarks::kNone)
        return std::string();
    return ToLowerASCII(path.substr(marks.extensionDot + 1));
}

std::string GetDirectoryPath(std::string_view path)
{
    const SPathMarks marks = ScanPath(path);
    if (marks.lastSeparator == SPathMarks::kNone)
        return std::string();
    return std::string(path.substr(0, marks.lastSeparator + 1));
}

std::string GetDirectoryName(std::string_view path)
{
    return RemoveBackslash(GetDirectoryPath(path));
}

std::string GetFileName(std::string_view path)
{
    const SPathMarks marks = ScanPath(path);
    if (marks.lastSeparator == SPathMarks::kNone)
        return std::string(path);
    return std::string(path.substr(marks.lastSeparator + 1));
}

std::string RemoveExtension(std::string_view path)
{
    const SPathMarks marks = ScanPath(path);
    // With no dot, extensionDot is npos and substr keeps the whole path.
    return std::string(path.substr(0, marks.extensionDot));
}

std::string ChangeExtension(std::string_view path, std::string_view extension)
{
    std::string out = RemoveExtension(path);
    out += extension;
    return out;
}

std::string AddBackslash(std::string_view path)
{
    std::string out(path);
    if (!ScanPath(path).endsWithSeparator)
        out += '\\';
    return out;
}

std::string RemoveBackslash(std::string_view path)
{
    // Takes off one separator only, so "a\\" keeps its first backslash.
    if (ScanPath(path).endsWithSeparator)
        path.remove_suffix(1);
    return std::string(path);
}

std::string ToLowerASCII(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c)))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool IsPathInsideFolder(std::string_view name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::size_t componentStart = 0;
    // Runs one step past the last byte so that the final component, which no separator closes, is
    // compared too. A lone lead byte at the end jumps over that step, but its component holds that
    // byte and so cannot be "..".
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const bool atEnd = i == name.size();
        if (!atEnd && IsShiftJISLeadByte(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        if (atEnd || name[i] == '\\' || name[i] == '/') {
            if (name.substr(componentStart, i - componentStart) == "..")
                return false;
            componentStart = i + 1;
        }
    }
    return true;
}
