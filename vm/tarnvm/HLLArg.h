#pragma once

#include <cstdint>

namespace memory {
class CFastIntVector;
}

namespace tarnvm {

// One value handed from the script to native code: a library argument, or
// the result of a script function that native code ran. Page-holding types
// hold one reference to their page, which Release drops.
class CHLLArg {
public:
    std::int32_t type = -1;
    std::int32_t value = 0;
    std::int32_t page = 0;
    std::int32_t slot = 0;

    // Takes the value of the declared type off the operand stack: a scalar
    // its word, a slot reference its slot then its page, other page-holding
    // types their page, a method reference its function then its object
    // page, type 0 nothing. A reference takes a page reference of its own.
    // Any other type, or a stack too short for the type, gives the invalid
    // type (-1) and pops nothing.
    void PopFromStack(std::int32_t typeCode, memory::CFastIntVector& stack);
    void Release();
};

namespace hlltype {
// Int, float, bool and enum: the value field is the value.
bool IsScalar(std::int32_t type);
// Drops the reference a record of the type holds on the page.
void ReleaseHeldPage(std::int32_t type, std::int32_t page);
} // namespace hlltype

} // namespace tarnvm
