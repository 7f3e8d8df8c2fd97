#include "parts/core/EventArgs.h"

namespace partsengine {

void AppendEventValues(std::vector<CGUIMessageVariable>& values, const std::int32_t* ints, int count,
                       const bool* flag)
{
    for (int i = 0; i < count; ++i)
        values.push_back(CGUIMessageVariable::Int(ints[i]));
    if (flag)
        values.push_back(CGUIMessageVariable::Bool(*flag));
}

std::vector<int> IntValuesOf(const IEventArgs& args)
{
    std::vector<CGUIMessageVariable> values;
    args.BuildValues(values);
    std::vector<int> ints;
    ints.reserve(values.size());
    for (const CGUIMessageVariable& value : values)
        ints.push_back(value.GetInt());
    return ints;
}

} // namespace partsengine
