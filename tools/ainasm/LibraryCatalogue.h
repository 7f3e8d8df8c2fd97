#pragma once

#include <string_view>

namespace ainasm {

// The declarations of a built-in library in assembler syntax (the braces
// of a library entry), so that a program can declare it by name alone; null
// for a name the catalogue does not know. Functions are listed in the order
// of their numbers, which is what the library dispatches on.
const char* FindLibraryCatalogue(std::string_view library);

} // namespace ainasm
