#pragma once

namespace partsengine {

// The widget models' setters store a value only when it differs and then
// mark the model changed, so that the view rebuilds its pictures once and
// only for a real change.
template <typename T>
bool SetChangedField(T& field, const T& value, bool& changed)
{
    if (field == value)
        return false;
    field = value;
    changed = true;
    return true;
}

} // namespace partsengine
