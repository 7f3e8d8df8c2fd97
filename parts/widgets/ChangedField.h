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

// A widget's size as a script or an owning widget sets it. The widget draws
// pictures of its size: one beyond a single picture's budget is refused
// with a log line naming it, and the widget keeps the size it had.
bool SetChangedSize(int& width, int& height, int newWidth, int newHeight, bool& changed);

// The size grown or shrunk with the parent's (worked wide, so that no sum
// overflows). A stretch comes with every frame of a resize: one that would
// take the size beyond a picture's budget leaves it as it was, silently.
bool GrowChangedSize(int& width, int& height, int dx, int dy, bool& changed);

} // namespace partsengine
