#include "data/exfile/EXPath.h"

#include "foundation/common/PathString.h"

namespace exfile {

std::vector<std::string> SplitEXPath(std::string_view path)
{
    std::vector<std::string> components(1);
    bool quoted = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        std::string& current = components.back();
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            current += path.substr(i, 2);
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < path.size()) {
            current += path.substr(i, 2);
            ++i;
        } else if (!quoted && c == '.') {
            components.emplace_back();
        } else {
            current += c;
        }
    }
    return components;
}

std::string StripEXQuotes(std::string_view name)
{
    if (name.find('"') == std::string_view::npos)
        return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((IsShiftJISLeadByte(static_cast<unsigned char>(c)) || c == '\\') && i + 1 < name.size()) {
            // A backslash keeps a quote after it; a lead byte keeps its trail.
            out += name.substr(i, 2);
            ++i;
        } else if (c != '"') {
            out += c;
        }
    }
    return out;
}

std::string MakeEXPathComponent(std::string_view name)
{
    // Outside quotes a backslash is a byte like any other, and inside them
    // it keeps the byte after it: either way the name comes back whole.
    if (name.find('.') == std::string_view::npos)
        return std::string(name);
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    quoted += name;
    quoted += '"';
    return quoted;
}

} // namespace exfile
