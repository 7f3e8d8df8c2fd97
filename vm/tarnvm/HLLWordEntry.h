#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvm {

struct SLibraryFunction;

// The second way into a built-in library, for functions whose arguments and
// result are plain words (int, float, bool): the machine hands over the
// argument words as the script pushed them, the first argument's word first,
// and makes no argument records. The answer is the result's type code as
// the library's entry would have set it: the slot type for no result, a
// plain type with its word in `result`, or any other code (the invalid one)
// for a call that failed. Word entries run no script code and leave the
// machine's stack alone.
using HLLWordEntry = std::int32_t (*)(unsigned function, const std::int32_t* words, std::int32_t& result);

// The word entry that serves function `number` of a library as the script
// declared it, or null: only an entry whose answer is the one the library's
// entry gives the argument records the declaration makes.
using HLLWordLookup = HLLWordEntry (*)(std::size_t number, const SLibraryFunction& declared);

} // namespace tarnvm
