#include "engine3d/core/ErrorReport.h"

#include "foundation/thread/CriticalSection.h"
#include "foundation/usernotice/UserNotice.h"

#include <atomic>
#include <thread>
#include <vector>

namespace sealengine {

namespace {

// Process-wide: the queue outlives every layer and every reload. The
// switch and the thread id are read by the worker while the main thread
// may write them, hence atomics.
struct SErrorQueue {
    thread::CCriticalSection lock;
    std::vector<std::string> pending;
    std::atomic<bool> immediate{true};
    // No thread until the first layer scene names one.
    std::atomic<std::thread::id> mainThread{};
};

SErrorQueue& Queue()
{
    static SErrorQueue queue;
    return queue;
}

} // namespace

bool ReportError(const std::string& text)
{
    SErrorQueue& queue = Queue();
    if (queue.immediate.load() && queue.mainThread.load() == std::this_thread::get_id())
        return usernotice::Error(text);
    thread::CCriticalLock lock(queue.lock);
    queue.pending.push_back(text);
    return false;
}

void ShowPendingErrors()
{
    SErrorQueue& queue = Queue();
    std::string text;
    {
        thread::CCriticalLock lock(queue.lock);
        if (queue.pending.empty())
            return;
        for (const std::string& line : queue.pending) {
            text += line;
            text += '\n';
        }
        queue.pending.clear();
    }
    usernotice::Error(text);
}

void SetImmediateErrorDisplay(bool on)
{
    Queue().immediate.store(on);
}

bool IsImmediateErrorDisplay()
{
    return Queue().immediate.load();
}

void SetMainThreadToCurrent()
{
    Queue().mainThread.store(std::this_thread::get_id());
}

} // namespace sealengine
