#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

// One iconv descriptor per direction and thread; descriptors keep shift
// state, so they cannot be shared between threads.
class CConverter {
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Converts text; at every byte iconv refuses, skip(in, left) says how
    // many input bytes to drop and the replacement is appended instead.
    template <class Skip>
    std::string Convert(std::string_view text, std::string_view replacement, Skip skip)
    {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(text.size() * 3 / 2 + 4);
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof(buffer);
            const std::size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
            const std::size_t n = skip(reinterpret_cast<const unsigned char*>(in), inLeft);
            out.append(replacement);
            in += n;
            inLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the malformed UTF-8 run to drop: a lead byte with its
// continuation bytes that are present, or one stray byte.
std::size_t SkipUtf8(const unsigned char* p, std::size_t left)
{
    std::size_t want = 1;
    if (p[0] >= 0xC0 && p[0] < 0xE0)
        want = 2;
    else if (p[0] >= 0xE0 && p[0] < 0xF0)
        want = 3;
    else if (p[0] >= 0xF0 && p[0] < 0xF8)
        want = 4;
    std::size_t n = 1;
    while (n < want && n < left && (p[n] & 0xC0) == 0x80)
        ++n;
    return n;
}

std::size_t SkipOneByte(const unsigned char*, std::size_t)
{
    return 1;
}

std::size_t SkipOneWideChar(const unsigned char*, std::size_t left)
{
    return left < sizeof(wchar_t) ? left : sizeof(wchar_t);
}

} // namespace

std::string Cp932ToUtf8(std::string_view text)
{
    thread_local CConverter converter("UTF-8", "CP932");
    return converter.Convert(text, "\xEF\xBF\xBD", SkipOneByte);
}

std::string Utf8ToCp932(std::string_view text)
{
    thread_local CConverter converter("CP932", "UTF-8");
    return converter.Convert(text, "?", SkipUtf8);
}

bool Utf8ToCp932Exact(std::string_view text, std::string& out)
{
    thread_local CConverter converter("CP932", "UTF-8");
    bool refused = false;
    out = converter.Convert(text, "", [&refused](const unsigned char*, std::size_t left) {
        refused = true;
        return left;
    });
    return !refused;
}

std::wstring Cp932ToWide(std::string_view text)
{
    // "WCHAR_T" is iconv's name for the host's own wchar_t form.
    thread_local CConverter converter("WCHAR_T", "CP932");
    constexpr wchar_t kReplacement = L'\uFFFD';
    const std::string bytes = converter.Convert(
        text, std::string_view(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement), SkipOneByte);
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

std::string WideToCp932(std::wstring_view text)
{
    thread_local CConverter converter("CP932", "WCHAR_T");
    return converter.Convert(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)),
                             "?", SkipOneWideChar);
}

} // namespace platform
