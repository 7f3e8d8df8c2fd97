#pragma once

namespace partsengine {

// Stores the value only when it differs: what the frame update sets on
// every part every frame then leaves resting objects' cache lines clean.
template <class T>
void WriteIfChanged(T& field, const T& value)
{
    if (field != value)
        field = value;
}

} // namespace partsengine
