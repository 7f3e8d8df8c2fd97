#pragma once

#include "data/exfile/EXFormat.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/common/StringWrapper.h"

namespace exfile {

// The readers' conversions of a value, whether a definition or a table
// cell holds it: ints and floats into each other (floats truncated toward
// zero), strings never; any other type gives the default.
template <class TValue>
int ReadEXInt(const TValue& value, int defaultValue)
{
    const int type = value.GetType();
    if (type == kEXInt)
        return value.GetInt();
    if (type == kEXFloat)
        return TruncateFloatToInt(value.GetFloat());
    return defaultValue;
}

template <class TValue>
float ReadEXFloat(const TValue& value, float defaultValue)
{
    const int type = value.GetType();
    if (type == kEXFloat)
        return value.GetFloat();
    if (type == kEXInt)
        return static_cast<float>(value.GetInt());
    return defaultValue;
}

// Nothing when out is null.
template <class TValue>
void ReadEXString(const TValue& value, IString* out, const char* defaultValue)
{
    if (!out)
        return;
    if (value.GetType() == kEXString)
        out->Set(value.GetStringValue().c_str());
    else
        out->Set(defaultValue);
}

} // namespace exfile
