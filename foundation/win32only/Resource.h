#pragma once

#include "platform/Resources.h"

#include <cstdint>
#include <vector>

// Copies the resource compiled into the program under name and type into
// out. False, out untouched, when there is none or it is empty. Every
// module of the program shares one set of resources, so module (the handle
// the caller was given for its module) does not narrow the search.
bool LoadResourceBytes(const void* module, const platform::CResourceName& name,
                       const platform::CResourceName& type, std::vector<std::uint8_t>& out);
