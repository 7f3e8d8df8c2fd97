#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace httpdownloader {

// Where a download goes. A leading "http://" or, failing that, "https://"
// is removed (any other text is taken whole); the host runs up to the first
// "/", the path is what follows that slash. A ":" in the host gives the
// port, read as a decimal number after optional blanks and sign; without
// one (or without digits after it) the scheme's default port is used.
struct SDownloadURL {
    bool secure = false;
    std::string host;
    // 0 when the URL names a port outside 1 to 65535.
    std::uint16_t port = 80;
    std::string path;

    bool operator==(const SDownloadURL&) const = default;
};

SDownloadURL SplitDownloadURL(std::string_view url);

// A host name curl would take as just that: letters, digits, '-', '.' and
// '_'. Anything else ("user@host", a second scheme) would let the text
// change which server is asked.
bool IsPlainHostName(std::string_view host);

} // namespace httpdownloader
