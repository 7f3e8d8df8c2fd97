/*
 * Appends a record's ints, then its flag unless that is null, after whatever values the list
 * already holds.
 */
#include "parts/core/EventArgs.h"

namespace partsengine {

void AppendEventValues(std::vector<CGUIMessageVariable>& values, const std::int32_t* ints, int count,
                       const bool* flag)
{
    values.reserve(values.size() + std::size_t(count) + (flag ? 1 : 0));
    for (int i = 0; i < count; ++i)
        values.push_back(CGUIMessageVariable::Int(ints[i]));
    if (flag)
        values.push_back(CGUIMessageVariable::Bool(*flag));
}

} // namespace partsengine
