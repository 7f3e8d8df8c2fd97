#pragma once

#include <string>
#include <string_view>

namespace partsengine {

// The form every look-up of a Flat's names takes: each '/' becomes '\',
// two-byte characters kept whole, so that a trail byte is never taken for
// a slash. Names are stored as the file gives them, so a name stored with a
// '/' is found by no look-up.
std::string NormalizeFlatName(std::string_view name);

} // namespace partsengine
