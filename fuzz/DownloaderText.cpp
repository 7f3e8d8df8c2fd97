// Splits arbitrary bytes as a download URL and runs the downloader's text
// conversions over them, checking that what converts whole comes back the
// same way and that the letter encoding always round-trips.
#include "host/httpdownloader/DownloadURL.h"
#include "host/httpdownloader/DownloaderText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsPartOf(std::string_view part, std::string_view whole)
{
    return whole.find(part) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const httpdownloader::SDownloadURL url = httpdownloader::SplitDownloadURL(bytes);
    Check(IsPartOf(url.host, bytes) && IsPartOf(url.path, bytes));
    Check(url.host.find('/') == std::string::npos && url.host.find(':') == std::string::npos);

    std::string letters = bytes;
    httpdownloader::EncodeLetters(letters);
    Check(letters.size() == 2 * size);
    for (const char c : letters)
        Check(c >= 'A' && c <= 'Z');
    Check(httpdownloader::DecodeLetters(letters) && letters == bytes);
    std::string decoded = bytes;
    const bool even = httpdownloader::DecodeLetters(decoded);
    Check(even == (size % 2 == 0) && (even ? decoded.size() == size / 2 : decoded == bytes));

    // UTF-8 that converts whole comes back unchanged.
    std::string cp932 = bytes;
    if (httpdownloader::ConvertUtf8ToCp932(cp932)) {
        std::string back = cp932;
        Check(httpdownloader::ConvertCp932ToUtf8(back) && back == bytes);
    }
    // Code page 932 that converts whole gives UTF-8 that converts back
    // whole, to codes that give the same UTF-8 again.
    std::string utf8 = bytes;
    if (httpdownloader::ConvertCp932ToUtf8(utf8)) {
        std::string again = utf8;
        Check(httpdownloader::ConvertUtf8ToCp932(again));
        Check(httpdownloader::ConvertCp932ToUtf8(again) && again == utf8);
    }
    return 0;
}
