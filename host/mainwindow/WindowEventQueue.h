#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// One cell of the queue: a number, or a text (whose number is 0).
using EventCell = std::variant<int, std::string>;

class IWindowEventQueue {
public:
    // The bytes of text the queue holds at most: no event's text is longer,
    // and a text that would be is refused before it is copied.
    static constexpr std::size_t kMaxTextBytes = 16u << 20;

    // The script has said it decides about closing the window.
    virtual bool IsScriptHandlingClose() = 0;
    // Appends one event, its code and its parameters, whole or not at all:
    // the script reads an event a cell at a time and would misread one cut
    // short. False when not ready, or when the queue holds all it may.
    virtual bool PushEventCells(std::vector<EventCell> cells) = 0;
    // The bytes of text an event of that many cells may bring now; none
    // when its cells do not fit. Asked before a text is read, so that one
    // the queue cannot take costs no copy. A queue without bounds of its
    // own takes what any event may hold.
    virtual std::optional<std::size_t> GetTextRoom(std::size_t cells)
    {
        static_cast<void>(cells);
        return kMaxTextBytes;
    }
    // An event refused for want of room, counted and told as PushEventCells
    // refuses one: for a caller whose text was longer than the room.
    virtual void RefuseForRoom() {}
    // The player's close, for a script that decides about it: kept
    // whatever the queue holds, as no program's events may cost the player
    // the close. False only when not ready.
    virtual bool PushCloseRequested() = 0;
    // An event of one cell with the number (and no text).
    bool PushEvent(int value) { return PushEventCells({value}); }
    // An event of one cell with the text (and 0).
    bool PushEventText(const char* text) { return PushEventCells({std::string(text ? text : "")}); }

protected:
    ~IWindowEventQueue() = default;
};

// Null while no queue is registered.
IWindowEventQueue* GetWindowEventQueue();
void SetWindowEventQueue(IWindowEventQueue* queue);

} // namespace mainwindow
