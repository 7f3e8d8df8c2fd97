#pragma once

#include <string>

namespace win32only {

// The clipboard's text (code page 932). Failures are silent: a text that
// cannot be placed is dropped, and one that cannot be read is empty.
class CClipboard {
public:
    void SetText(const std::string& text);
    std::string GetText();
};

} // namespace win32only
