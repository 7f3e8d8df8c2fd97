/*
 * Holds the one registered event queue as a plain pointer, which it never deletes.
 */
#include "host/mainwindow/WindowEventQueue.h"

namespace mainwindow {

namespace {

IWindowEventQueue* g_queue = nullptr;

} // namespace

IWindowEventQueue* GetWindowEventQueue() { return g_queue; }
void SetWindowEventQueue(IWindowEventQueue* queue) { g_queue = queue; }

} // namespace mainwindow
