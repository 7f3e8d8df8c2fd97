#pragma once

class ISurface;

namespace mainwindow {

// Draws the current frame into a surface of the view's size: the sprite
// engine builds its view and the graph engine's participants draw it,
// without presenting it. False without an engine with a device, or before
// the sprite engine has started.
bool CaptureScene(ISurface* surface);

} // namespace mainwindow
