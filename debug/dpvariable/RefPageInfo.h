#pragma once

#include <cstdint>
#include <string>

namespace dpvariable {

// One slot found by the reference search: the kind and number of the page
// that holds it, the slot, what owns it (function, array type or struct)
// and its name.
class CRefPageInfo {
public:
    CRefPageInfo() = default;
    CRefPageInfo(int kind, int page, int slot, std::string owner, std::string entry)
        : kind(kind), page(page), slot(slot), owner(std::move(owner)), entry(std::move(entry))
    {
    }
    virtual ~CRefPageInfo() = default;

    int kind = -1;
    int page = -1;
    int slot = -1;
    std::string owner;
    std::string entry;
};

// A page whose stored reference count differs from the references found.
struct SRefMismatch {
    int page = -1;
    std::int32_t counted = 0;
};

} // namespace dpvariable
