#pragma once

#include <cstring>
#include <type_traits>

namespace partsengine {

// Stores the value only when it differs: what the frame update sets on
// every part every frame then leaves resting objects' cache lines clean.
template <class T>
void WriteIfChanged(T& field, const T& value)
{
    if (field != value)
        field = value;
}

// The same where a store must be told, for a value whose every change
// counts: floats compare by their bits (-0 written over 0 is stored, as by
// assignment). Gives whether it stored.
template <class T>
bool StoreIfChanged(T& field, const T& value)
{
    bool same = false;
    if constexpr (std::is_floating_point_v<T>)
        same = std::memcmp(&field, &value, sizeof(T)) == 0;
    else
        same = field == value;
    if (same)
        return false;
    field = value;
    return true;
}

} // namespace partsengine
