#pragma once

#include <cstdint>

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

// What a widget that draws several pictures of its size draws: its name in
// the log, and the pixels of those pictures for a size, together (negative
// when one of them alone passes a picture's limits).
struct SSizedPictures {
    const char* widget;
    std::int64_t (*pixels)(int width, int height);
};

// Whether a widget of the size keeps to one picture's budget: the size is a
// picture's, or the pictures are the ones named. A size that does not is
// logged with a line naming it.
bool AcceptWidgetSize(int width, int height, const SSizedPictures* pictures);
bool IsWidgetSizeWithinLimit(int width, int height, const SSizedPictures* pictures);

// A widget's size as a script or an owning widget sets it. The widget draws
// pictures of its size: one beyond a single picture's budget (or pictures
// beyond it together, where named) is refused with a log line naming it,
// and the widget keeps the size it had.
bool SetChangedSize(int& width, int& height, int newWidth, int newHeight, bool& changed,
                    const SSizedPictures* pictures = nullptr);

// The size grown or shrunk with the parent's (worked wide, so that no sum
// overflows). A stretch comes with every frame of a resize: one that would
// take the size beyond a picture's budget leaves it as it was, silently.
bool GrowChangedSize(int& width, int& height, int dx, int dy, bool& changed,
                     const SSizedPictures* pictures = nullptr);

} // namespace partsengine
