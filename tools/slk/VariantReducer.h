#pragma once

#include <cstdint>
#include <string>

namespace slkpack {

// The variant source of a template with what the key leaves out already
// taken away: comments, the lines of #if branches the key does not take and
// the conditional lines themselves. A family with thousands of variants
// then packs into an archive a fraction of the size, and each program the
// driver compiles is only what runs. The template's conditions may use
// object-like macros (#define NAME expression) of KEY and integer C
// operators. False, with a reason, for a conditional that cannot be
// evaluated or an unbalanced #if.
bool ReduceVariantSource(const std::string& templateText, std::uint32_t key, std::string& out,
                         std::string& error);

} // namespace slkpack
