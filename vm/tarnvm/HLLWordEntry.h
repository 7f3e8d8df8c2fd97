#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvm {

struct SLibraryFunction;

// The second way into a built-in library, for functions whose arguments and
// result are plain words (int, float, bool): the machine hands over what the
// library's lookup bound to the declaration when the program loaded (say,
// the function's handler and how to read its words) and the argument words
// as the script pushed them, the first argument's word first, and makes no
// argument records. The answer is the result's type code as the library's
// entry would have set it: the slot type for no result, a plain type with
// its word in `result`, or any other code (the invalid one) for a call that
// failed. Word entries run no script code, make and free no pages and leave
// the machine's stack alone: the machine calls them from its dispatch loop
// without looking anything up again afterwards. They may show the script
// error box.
using HLLWordEntry = std::int32_t (*)(const void* bound, const std::int32_t* words, std::int32_t& result);

// A word entry and what it was bound to; no entry serves nothing.
struct SHLLWordCall {
    HLLWordEntry entry = nullptr;
    const void* bound = nullptr;

    explicit operator bool() const { return entry != nullptr; }
    bool operator==(const SHLLWordCall&) const = default;
};

// The word entry that serves function `number` of a library as the script
// declared it, or none: only an entry whose answer is the one the library's
// entry gives the argument records the declaration makes.
using HLLWordLookup = SHLLWordCall (*)(std::size_t number, const SLibraryFunction& declared);

} // namespace tarnvm
