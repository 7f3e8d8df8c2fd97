#pragma once

#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstdint>
#include <string>

namespace data {

namespace detail {
inline void Store(std::int32_t& target, std::int32_t value)
{
    target = value;
}
inline void Store(std::int32_t& target, bool value)
{
    target = value ? 1 : 0;
}
inline void Store(float& target, float value)
{
    target = value;
}
inline void Store(IString& target, const std::string& value)
{
    target.Set(value.c_str());
}
} // namespace detail

// Reads a value with read(TValue&) and, when that succeeds, stores it in the
// script variable a reference argument names (its slot's address or its
// string page). A reference that names no such variable gives false before
// anything is read, so a call with a bad reference changes nothing.
template <class TValue, class TTarget, class TRead>
bool ReadIntoReference(TTarget* target, TRead read)
{
    TValue value{};
    if (!target || !read(value))
        return false;
    detail::Store(*target, value);
    return true;
}

// The result of a library whose functions 0 to count - 1 all answer a bool:
// call(function) for those, the invalid result for any other number.
template <class TCall>
tarnvm::CHLLValue* DispatchBool(tarnvm::CHLLValue* result, unsigned function, unsigned count, TCall call)
{
    if (function < count)
        result->SetBool(call(function));
    else
        result->SetInvalid();
    return result;
}

} // namespace data
