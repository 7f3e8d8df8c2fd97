#pragma once

#include "parts/core/GUIMessageVariable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace partsengine {

// What parts, widgets and layers report, by type id.
enum EEventType : std::int32_t {
    kEventMouseEnter = 0,
    kEventMouseMove = 1,
    kEventMouseLeave = 2,
    kEventMouseWheel = 3,
    kEventMouseClick = 4,
    kEventMouseDoubleClick = 5,
    kEventMouseOnCursor = 6,
    kEventDragBegin = 7,
    kEventDraging = 8,
    kEventDragged = 9,
    kEventDragEnd = 10,
    kEventDropEnter = 11,
    kEventDropOn = 12,
    kEventDropped = 13,
    kEventDropLeave = 14,
    kEventKeyTrigger = 15,
    kEventKeyDown = 16,
    kEventKeyPress = 17,
    kEventKeyUp = 18,
    kEventFocus = 19,
    kEventLostFocus = 20,
    kEventScroll = 21,
    kEventChanged = 22,
    kEventChangedFlg = 23,
    kEventCreated = 24,
    kEventSelected = 25,
    kEventFixed = 26,
    kEventSwipeBegin = 27,
    kEventSwiping = 28,
    kEventSwipeEnd = 29,
    kEventClosing = 30,
};
inline constexpr int kEventTypeCount = 31;

// The most ints a record has.
inline constexpr int kMaxEventInts = 5;

// A record's int values, in order (a trailing flag is not one), held in
// place: the views read them on every wheel notch and key.
class CEventInts {
public:
    template <std::size_t kCount>
    explicit CEventInts(const std::array<std::int32_t, kCount>& ints) : m_count(kCount)
    {
        static_assert(kCount <= kMaxEventInts);
        for (std::size_t i = 0; i < kCount; ++i)
            m_values[i] = ints[i];
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Past the last value: 0.
    int operator[](std::size_t i) const { return i < m_count ? m_values[i] : 0; }

private:
    std::array<int, kMaxEventInts> m_values{};
    std::size_t m_count;
};

// An event's argument record: its values for the script, in order, and its
// type id.
class IEventArgs {
public:
    virtual void BuildValues(std::vector<CGUIMessageVariable>& values) const = 0;
    virtual CEventInts GetInts() const = 0;
    virtual std::int32_t GetType() const = 0;

protected:
    ~IEventArgs() = default;
};

// The record's int values.
inline CEventInts IntValuesOf(const IEventArgs& args)
{
    return args.GetInts();
}

// The base of everything that sends events. A part's sender names the part:
// the messages of its events carry its number and its model's user value.
// Other senders carry none (0 and -1).
class IEventSender {
public:
    virtual std::int32_t GetEventPartNumber() const { return 0; }
    virtual std::int32_t GetEventUserValue() const { return -1; }

protected:
    ~IEventSender() = default;
};

class IEventObserver {
public:
    // The sender is null for an event without one; the record belongs to
    // whoever sent it.
    virtual void OnEvent(IEventSender* sender, const IEventArgs& args) = 0;

protected:
    ~IEventObserver() = default;
};

// The one value-list builder of every record: the ints in order, then the
// flag when the record has one.
void AppendEventValues(std::vector<CGUIMessageVariable>& values, const std::int32_t* ints, int count,
                       const bool* flag);

// A record of the given type whose values are some ints and, for some
// types, one trailing flag. Records with the same shape differ only in
// their type and in the names their constructors give the values.
template <EEventType kType, int kInts, bool kHasFlag = false>
class TEventArgs : public IEventArgs {
public:
    void BuildValues(std::vector<CGUIMessageVariable>& values) const override
    {
        AppendEventValues(values, ints.data(), kInts, kHasFlag ? &flag : nullptr);
    }
    CEventInts GetInts() const override { return CEventInts(ints); }
    std::int32_t GetType() const override { return kType; }

    std::array<std::int32_t, kInts> ints{};
    bool flag = false;

protected:
    TEventArgs() = default;
    ~TEventArgs() = default;
};

// Positions are view pixels unless a sender says otherwise; buttons are
// virtual-key codes (1 left, 2 right, 4 middle).
struct SMouseEnterEventArgs final : TEventArgs<kEventMouseEnter, 2> {
    SMouseEnterEventArgs(int x, int y) { ints = {x, y}; }
};
struct SMouseMoveEventArgs final : TEventArgs<kEventMouseMove, 2> {
    SMouseMoveEventArgs(int x, int y) { ints = {x, y}; }
};
struct SMouseLeaveEventArgs final : TEventArgs<kEventMouseLeave, 2> {
    SMouseLeaveEventArgs(int x, int y) { ints = {x, y}; }
};
struct SMouseWheelEventArgs final : TEventArgs<kEventMouseWheel, 2> {
    SMouseWheelEventArgs(int forward, int backward) { ints = {forward, backward}; }
};
struct SMouseClickEventArgs final : TEventArgs<kEventMouseClick, 3> {
    SMouseClickEventArgs(int x, int y, int button) { ints = {x, y, button}; }
};
struct SMouseDoubleClickEventArgs final : TEventArgs<kEventMouseDoubleClick, 3> {
    SMouseDoubleClickEventArgs(int x, int y, int button) { ints = {x, y, button}; }
};
struct SMouseOnCursorEventArgs final : TEventArgs<kEventMouseOnCursor, 3> {
    // The time is the milliseconds the cursor has been on the part.
    SMouseOnCursorEventArgs(int x, int y, int time) { ints = {x, y, time}; }
};
struct SDragBeginEventArgs final : TEventArgs<kEventDragBegin, 1> {
    explicit SDragBeginEventArgs(int button) { ints = {button}; }
};
struct SDragingEventArgs final : TEventArgs<kEventDraging, 5> {
    SDragingEventArgs(int startX, int startY, int x, int y, int button, bool buttonReleased = false)
        : released(buttonReleased)
    {
        ints = {startX, startY, x, y, button};
    }
    // The button was released where the cursor had no place; not a value.
    bool released;
};
struct SDraggedEventArgs final : TEventArgs<kEventDragged, 3> {
    SDraggedEventArgs(int target, int x, int y) { ints = {target, x, y}; }
};
struct SDragEndEventArgs final : TEventArgs<kEventDragEnd, 1, true> {
    // Cancelled: another button or a lost cursor position ended the drag.
    SDragEndEventArgs(int button, bool cancelled, bool buttonReleased = false) : released(buttonReleased)
    {
        ints = {button};
        flag = cancelled;
    }
    bool released;
};
struct SDropEnterEventArgs final : TEventArgs<kEventDropEnter, 1> {
    explicit SDropEnterEventArgs(int source) { ints = {source}; }
};
struct SDropOnEventArgs final : TEventArgs<kEventDropOn, 3> {
    SDropOnEventArgs(int source, int x, int y) { ints = {source, x, y}; }
};
struct SDroppedEventArgs final : TEventArgs<kEventDropped, 3> {
    SDroppedEventArgs(int source, int x, int y) { ints = {source, x, y}; }
};
struct SDropLeaveEventArgs final : TEventArgs<kEventDropLeave, 1> {
    explicit SDropLeaveEventArgs(int source) { ints = {source}; }
};
struct SKeyTriggerEventArgs final : TEventArgs<kEventKeyTrigger, 1> {
    explicit SKeyTriggerEventArgs(int key) { ints = {key}; }
};
struct SKeyDownEventArgs final : TEventArgs<kEventKeyDown, 1> {
    explicit SKeyDownEventArgs(int key) { ints = {key}; }
};
struct SKeyPressEventArgs final : TEventArgs<kEventKeyPress, 1> {
    explicit SKeyPressEventArgs(int key) { ints = {key}; }
};
struct SKeyUpEventArgs final : TEventArgs<kEventKeyUp, 1> {
    explicit SKeyUpEventArgs(int key) { ints = {key}; }
};
struct SFocusEventArgs final : TEventArgs<kEventFocus, 0> {};
struct SLostFocusEventArgs final : TEventArgs<kEventLostFocus, 0> {};
struct SScrollEventArgs final : TEventArgs<kEventScroll, 2> {
    SScrollEventArgs(int first, int second) { ints = {first, second}; }
};
struct SChangedEventArgs final : TEventArgs<kEventChanged, 0> {};
struct SChangedFlgEventArgs final : TEventArgs<kEventChangedFlg, 0, true> {
    explicit SChangedFlgEventArgs(bool state) { flag = state; }
};
struct SCreatedEventArgs final : TEventArgs<kEventCreated, 0> {};
struct SSelectedEventArgs final : TEventArgs<kEventSelected, 1> {
    explicit SSelectedEventArgs(int index) { ints = {index}; }
};
struct SFixedEventArgs final : TEventArgs<kEventFixed, 0> {};
struct SSwipeBeginEventArgs final : TEventArgs<kEventSwipeBegin, 0> {};
struct SSwipingEventArgs final : TEventArgs<kEventSwiping, 4, true> {
    SSwipingEventArgs(int startX, int startY, int x, int y, bool inertia)
    {
        ints = {startX, startY, x, y};
        flag = inertia;
    }
};
struct SSwipeEndEventArgs final : TEventArgs<kEventSwipeEnd, 0> {};
struct SClosingEventArgs final : TEventArgs<kEventClosing, 0> {};

} // namespace partsengine
