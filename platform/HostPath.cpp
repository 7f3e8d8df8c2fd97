#include "platform/HostPath.h"

#include "platform/TextCodec.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // UTF-8 never uses ASCII bytes inside a multi-byte character, so folding
    // byte by byte cannot touch anything but ASCII letters.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return fold(x) == fold(y);
    });
}

// The entry of folder whose name matches name without regard to case, or
// "" when none does.
std::string FindIgnoringCase(const std::string& folder, std::string_view name)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate(entry->d_name);
        if (EqualsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    return best;
}

std::string ResolveIgnoringCase(const std::string& path)
{
    std::string resolved;
    std::size_t pos = 0;
    if (path[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view component(path.data() + pos, end - pos);
        const std::string folder = resolved;
        std::string candidate = resolved;
        candidate.append(component);
        if (!component.empty() && component != "." && component != ".." && !Exists(candidate)) {
            const std::string match = FindIgnoringCase(folder, component);
            if (match.empty()) {
                // Nothing below can exist either: keep the rest as written.
                return folder + path.substr(pos);
            }
            candidate = folder + match;
        }
        resolved = std::move(candidate);
        if (end < path.size())
            resolved += '/';
        pos = end + 1;
    }
    return resolved;
}

} // namespace

std::string ToHostPath(std::string_view enginePath)
{
    std::string host = Cp932ToUtf8(enginePath);
    std::replace(host.begin(), host.end(), '\\', '/');
    // A path the system would refuse as too long is not worth a walk that
    // grows with the square of its length.
    if (host.empty() || host.size() >= PATH_MAX || Exists(host))
        return host;
    return ResolveIgnoringCase(host);
}

std::string ToEnginePath(std::string_view hostPath)
{
    // '/' is never a trail byte of code page 932, so it can be replaced
    // after conversion.
    std::string engine = Utf8ToCp932(hostPath);
    std::replace(engine.begin(), engine.end(), '/', '\\');
    return engine;
}

} // namespace platform
