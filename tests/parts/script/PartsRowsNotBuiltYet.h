#pragma once

#include <utility>

namespace partsscripttest {

// The rows another family still has to build; the whole-table tests pass
// over them until they are.
inline constexpr std::pair<int, int> kRowsNotBuiltYet[] = {{473, 486}, {569, 632}};

inline bool IsRowNotBuiltYet(int number)
{
    for (const auto& [first, last] : kRowsNotBuiltYet) {
        if (number >= first && number <= last)
            return true;
    }
    return false;
}

} // namespace partsscripttest
