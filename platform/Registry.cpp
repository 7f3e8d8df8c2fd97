/*
 * Answers whether a key exists by scanning a text list of full keys. RegistryKeyExists locates the
 * file, reads it anew on each call, builds the wanted key in UTF-8 and compares it with each
 * trimmed line. When the file is missing or too large, the answer is false.
 */
#include "platform/Registry.h"

#include "platform/TextCodec.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

// Larger files are not key lists; refusing them keeps a stray file from
// being read whole.
constexpr std::streamsize kMaxKeyFileBytes = 1 << 20;

std::string KeyFilePath()
{
    // This variable is taken as it is unless empty, while the two folders below count only as
    // absolute paths.
    if (const char* file = std::getenv("MEREL_REGISTRY_FILE"); file && *file)
        return file;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/merel/registry.keys";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config/merel/registry.keys";
    return {};
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\\'))
        text.remove_suffix(1);
    return text;
}

// key names the listed key or one of its parents.
bool Covers(std::string_view listed, std::string_view key)
{
    // The length test comes first so that the comparison stays inside both views. A listed "A\BC"
    // covers "A", because a backslash follows it, but not "A\B", where 'C' follows.
    return listed.size() >= key.size() &&
           ::strncasecmp(listed.data(), key.data(), key.size()) == 0 &&
           (listed.size() == key.size() || listed[key.size()] == '\\');
}

} // namespace

const char* GetRegistryRootName(ERegistryRoot root)
{
    switch (root) {
    case ERegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case ERegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case ERegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case ERegistryRoot::Users:
        return "HKEY_USERS";
    }
    return "";
}

bool RegistryKeyExists(ERegistryRoot root, std::string_view subKey)
{
    const std::string path = KeyFilePath();
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text;
    // The extra byte tells a file of exactly the limit, which is accepted, from a longer one.
    text.resize(static_cast<std::size_t>(kMaxKeyFileBytes) + 1);
    file.read(text.data(), kMaxKeyFileBytes + 1);
    if (file.gcount() > kMaxKeyFileBytes)
        return false;
    text.resize(static_cast<std::size_t>(file.gcount()));

    const std::string key = std::string(GetRegistryRootName(root)) + "\\" +
                            std::string(Trim(Cp932ToUtf8(subKey)));
    // wanted is a view into key, so key must stay unchanged through the loop.
    const std::string_view wanted = Trim(key);
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view listed = Trim(std::string_view(text).substr(line, end - line));
        // A last line without a newline has end at text.size(), so this step ends the loop.
        line = end + 1;
        if (!listed.empty() && listed.front() != '#' && Covers(listed, wanted))
            return true;
    }
    return false;
}

} // namespace platform
