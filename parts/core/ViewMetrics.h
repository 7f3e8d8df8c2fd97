#pragma once

// What the parts read of the main window: the size of the view the parts
// are drawn into and the factor by which the window scales it. Every value
// is asked afresh (of the window a frame's update looked up once, see
// CFrameServices), so parts made before the window is ready see a 0 x 0
// view and a factor of 1.
namespace partsengine {

struct SViewSize {
    int width = 0;
    int height = 0;
};

// The current view size; 0 x 0 without a main window.
SViewSize GetViewSize();
// The window's scale factor; 1.0 without a main window or for a factor that
// could not divide (0, negative, not a number).
float GetWindowScale();
// A window coordinate in view pixels: divided by the scale factor.
float WindowToViewFloat(float value);
// The same truncated toward zero; unchanged for a factor of 1.
int WindowToViewInt(int value);
// The same by a factor GetWindowScale gave: a point's two coordinates ask
// for it once.
int WindowToViewInt(int value, float scale);

} // namespace partsengine
