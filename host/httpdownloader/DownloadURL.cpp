/*
 * Cuts a URL text into scheme, host, port and path by searching for separators, and separately
 * checks that a host is made only of plain name characters. Splitting never fails: a port out of
 * range comes back as 0 and an odd host comes back as it stands, so a caller has to test both
 * before connecting.
 */
#include "host/httpdownloader/DownloadURL.h"

namespace httpdownloader {

namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The port text as "%u" reads it, limited to 1 to 65535: 0 for a number
// outside (a minus sign wraps round), the default when there is no number.
std::uint16_t ReadPort(std::string_view text, std::uint16_t defaultPort)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Digits stop being added once the value has passed 65535, so it peaks at 655359 and
        // cannot wrap however long the number is; "70000" stays above the limit and gives 0.
        if (value <= 65535)
            value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (!digits)
        return defaultPort;
    if (negative || value == 0 || value > 65535)
        return 0;
    return static_cast<std::uint16_t>(value);
}

} // namespace

SDownloadURL SplitDownloadURL(std::string_view url)
{
    SDownloadURL split;
    if (url.starts_with("http://")) {
        url.remove_prefix(7);
    } else if (url.starts_with("https://")) {
        url.remove_prefix(8);
        split.secure = true;
    }
    // The slash is searched before the colon, so a colon in the path is never taken for a port:
    // "host:8080/a:b" gives host "host", port 8080 and path "a:b".
    const std::size_t slash = url.find('/');
    std::string_view host = url.substr(0, slash);
    if (slash != std::string_view::npos)
        split.path = url.substr(slash + 1);
    const std::uint16_t defaultPort = split.secure ? kHttpsPort : kHttpPort;
    split.port = defaultPort;
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        split.port = ReadPort(host.substr(colon + 1), defaultPort);
        host = host.substr(0, colon);
    }
    split.host = host;
    return split;
}

bool IsPlainHostName(std::string_view host)
{
    if (host.empty())
        return false;
    for (const char c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace httpdownloader
