#pragma once

// The system service's queue of window events, as the main window feeds it:
// the service registers itself while it exists, and the window drops its
// events while there is none (or while the service is not ready).
namespace mainwindow {

namespace event {
constexpr int Reload = 4;
constexpr int SnapshotSave = 5;
constexpr int SnapshotLoad = 6;
constexpr int CloseRequested = 7;
constexpr int ToolMessage = 8;
constexpr int FilesDropped = 9;
} // namespace event

class IWindowEventQueue {
public:
    // The script has said it decides about closing the window.
    virtual bool IsScriptHandlingClose() = 0;
    // Appends a cell with the number (and no text); false when not ready.
    virtual bool PushEvent(int value) = 0;
    // Appends a cell with the text (and 0); false when not ready.
    virtual bool PushEventText(const char* text) = 0;

protected:
    ~IWindowEventQueue() = default;
};

// Null while no queue is registered.
IWindowEventQueue* GetWindowEventQueue();
void SetWindowEventQueue(IWindowEventQueue* queue);

} // namespace mainwindow
