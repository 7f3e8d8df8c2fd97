#pragma once

#include <string>
#include <string_view>

// The one place where engine text (code page 932, Shift-JIS with the vendor
// extensions) meets host text (UTF-8): file names, the terminal, fonts, the
// clipboard and text input all convert here.
namespace platform {

// A byte sequence that is not valid code page 932 becomes U+FFFD, one per
// bad byte, and conversion goes on with the next byte.
std::string Cp932ToUtf8(std::string_view text);

// A character code page 932 cannot hold becomes '?', as does each byte of
// malformed UTF-8; conversion goes on after it.
std::string Utf8ToCp932(std::string_view text);

// The same, for text that must arrive unchanged (a file name the user
// chose): false when any character cannot be held or the UTF-8 is bad.
bool Utf8ToCp932Exact(std::string_view text, std::string& out);

// Wide text (the host's wchar_t, one code point per element) for the
// standard library's wide-character algorithms. Bad bytes and unmappable
// characters are replaced as in the two conversions above.
std::wstring Cp932ToWide(std::string_view text);
std::string WideToCp932(std::wstring_view text);

} // namespace platform
