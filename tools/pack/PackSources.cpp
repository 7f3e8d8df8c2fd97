/*
 * Turns host files into pack entries, from a folder walk or from a list file, and reads and writes
 * whole files. CollectFolder and CollectList settle each entry's name and path, then append
 * through AddFile, so entries already in the vector stay, as do those added before a failure.
 * Names are not compared here; BuildOBKImage does that.
 */
#include "tools/pack/PackSources.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace obkpack {

namespace fs = std::filesystem;

namespace {

// The engine's spelling of a relative host path.
std::string ToEntryName(const std::string& relative)
{
    std::string name = platform::Utf8ToCp932(relative);
    // '/' is 0x2F, below the range of second bytes in code page 932, so replacing it after the
    // conversion cannot split a character.
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

bool AddFile(const std::string& name, const std::string& path, std::vector<SPackEntry>& entries, std::string& error)
{
    SPackEntry entry;
    entry.name = name;
    if (!ReadHostFile(path, entry.data, error))
        return false;
    entries.push_back(std::move(entry));
    return true;
}

} // namespace

bool ReadHostFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteHostFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check has to come after it. A failed open or write also
    // leaves the stream failed, and the one check covers all three.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool CollectFolder(const std::string& folder, std::vector<SPackEntry>& entries, std::string& error)
{
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        error = folder + " is not a folder";
        return false;
    }
    std::vector<std::pair<std::string, std::string>> files; // entry name, path
    for (auto it = fs::recursive_directory_iterator(folder, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code))
        if (it->is_regular_file(code))
            files.emplace_back(ToEntryName(fs::relative(it->path(), folder, code).generic_string()),
                               it->path().string());
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    // A directory walk has no fixed order; sorting before the files are read gives the same folder
    // the same entry order each time.
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files)
        if (!AddFile(name, path, entries, error))
            return false;
    return true;
}

bool CollectList(const std::string& listFile, std::vector<SPackEntry>& entries, std::string& error)
{
    std::ifstream list(listFile);
    if (!list) {
        error = "cannot open " + listFile;
        return false;
    }
    const fs::path base = fs::path(listFile).parent_path();
    std::string line;
    while (std::getline(list, line)) {
        // Dropped before the test for blank lines, so that an empty line with a Windows line end
        // counts as blank.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string written = tab == std::string::npos ? line : line.substr(tab + 1);
        // A name given before the tab is only converted, so its folders must already be written
        // with '\'. Without a tab, "img/a.png" in lists/pack.txt becomes the entry img\a.png, read
        // from lists/img/a.png.
        const std::string name = tab == std::string::npos ? ToEntryName(written) : platform::Utf8ToCp932(line.substr(0, tab));
        const fs::path path = fs::path(written).is_absolute() ? fs::path(written) : base / written;
        if (!AddFile(name, path.string(), entries, error))
            return false;
    }
    return true;
}

} // namespace obkpack
