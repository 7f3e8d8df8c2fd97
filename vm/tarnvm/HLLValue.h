#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {

// One value handed from native code to the script: a library result, or an
// argument of a script function that native code runs. A value that made a
// new page owns that page's one reference; Release drops it.
class CHLLValue {
public:
    std::int32_t type = -1;
    std::int32_t value = 0;
    std::int32_t page = 0;
    std::int32_t slot = 0;
    void* copyBack = nullptr;

    CHLLValue() = default;
    explicit CHLLValue(bool truth);
    // A new string page with the text; invalid when none can be made.
    explicit CHLLValue(const char* text);
    explicit CHLLValue(const std::string& text) : CHLLValue(text.c_str()) {}
    CHLLValue(const CHLLValue&) = delete;
    CHLLValue& operator=(const CHLLValue&) = delete;

    // The words of the value for a call of a script function: scalars their
    // value, slot references page then slot, other page-holding types their
    // page. Type 0 and the invalid type append nothing and give false.
    bool AppendWords(std::vector<std::int32_t>& words) const;
    void Release();
};

} // namespace tarnvm
