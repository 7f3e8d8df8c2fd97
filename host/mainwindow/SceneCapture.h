#pragma once

class ISurface;

namespace mainwindow {

// Draws the current frame into a surface of the view's size: what the graph
// engine's participants draw, without presenting it. False without an
// engine or when it has no device and cannot make one.
bool CaptureScene(ISurface* surface);

} // namespace mainwindow
