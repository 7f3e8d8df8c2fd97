#pragma once

#include <climits>
#include <cstdint>

namespace partsengine {

class CEventSubject;

// Turns two clicks within 500 ms into a double click. The owner advances
// the timer by the elapsed time every frame.
class CPartsDoubleClickWorker {
public:
    static constexpr int kDoubleClickTime = 500;
    // The timer's value while no first click waits.
    static constexpr int kNoClick = kDoubleClickTime + 1;

    // Sends through the subject, which must outlive the worker.
    explicit CPartsDoubleClickWorker(CEventSubject& subject) : m_subject(subject) {}
    virtual ~CPartsDoubleClickWorker() = default;

    // The second click within the time sends MouseDoubleClick (x, y, 1) and
    // ends the pair; any other click starts one.
    void OnClick(int x, int y);
    // A sum that would run past the int range (or go backwards) ends the
    // wait.
    void AdvanceTimer(int elapsed)
    {
        const std::int64_t sum = static_cast<std::int64_t>(m_timer) + elapsed;
        m_timer = sum < m_timer || sum > INT_MAX ? kNoClick : static_cast<int>(sum);
    }
    void Reset() { m_timer = kNoClick; }
    int GetTimer() const { return m_timer; }

private:
    CEventSubject& m_subject;
    int m_timer = kNoClick;
};

} // namespace partsengine
