#include "data/obkfactory/OBKEntryName.h"

#include "foundation/common/PathString.h"

namespace obkfactory {

std::string NormalizeEntryName(std::string_view name)
{
    // Slashes become separators before the extension is looked for, so that
    // a dot in a folder name ("cg.old/title") is never taken for one.
    std::string path(name);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsShiftJISLeadByte(static_cast<unsigned char>(path[i])))
            ++i;
        else if (path[i] == '/')
            path[i] = '\\';
    }
    return ToLowerASCII(RemoveExtension(path));
}

std::string ConvertEntryKey(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(kEntryKeyTable[static_cast<std::uint8_t>(c)]);
    return out;
}

std::string MakeEntryKey(std::string_view name)
{
    return ConvertEntryKey(NormalizeEntryName(name));
}

} // namespace obkfactory
