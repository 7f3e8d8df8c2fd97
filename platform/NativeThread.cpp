/*
 * Runs a procedure on a pthread and adds a wait with a time-out, which pthread_join does not
 * offer. Start builds a shared state, Entry runs the procedure and then sets the state's event,
 * Wait watches that event, and Join collects the thread and drops the state. The procedure's
 * return value is discarded.
 */
#include "platform/NativeThread.h"

#include "platform/WaitableEvent.h"

#include <pthread.h>

namespace platform {

struct CNativeThread::SState {
    pthread_t id{};
    Procedure procedure = nullptr;
    void* parameter = nullptr;
    CWaitableEvent finished{true};
};

// The thread's own reference to its state travels through a heap cell,
// since pthread hands over a single pointer.
void* CNativeThread::Entry(void* cell)
{
    auto* start = static_cast<std::shared_ptr<SState>*>(cell);
    // This local reference keeps the state alive until the final Set, even when the procedure has
    // joined its own thread and so reset m_state.
    const std::shared_ptr<SState> state = std::move(*start);
    delete start;
    state->procedure(state->parameter);
    state->finished.Set();
    return nullptr;
}

CNativeThread::~CNativeThread()
{
    Join();
}

bool CNativeThread::Start(Procedure procedure, void* parameter, std::size_t stackBytes)
{
    if (m_state || !procedure)
        return false;
    auto state = std::make_shared<SState>();
    state->procedure = procedure;
    state->parameter = parameter;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (stackBytes > 0 && pthread_attr_setstacksize(&attributes, stackBytes) != 0) {
        pthread_attr_destroy(&attributes);
        return false;
    }
    auto* cell = new std::shared_ptr<SState>(state);
    const bool started = pthread_create(&state->id, &attributes, Entry, cell) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        // No thread was created to take the cell over, so it is freed here.
        delete cell;
        return false;
    }
    m_state = std::move(state);
    return true;
}

bool CNativeThread::Wait(std::uint32_t timeoutMs)
{
    return !m_state || m_state->finished.Wait(timeoutMs);
}

bool CNativeThread::IsCurrent() const
{
    return m_state && pthread_equal(m_state->id, pthread_self());
}

void CNativeThread::Join()
{
    if (!m_state)
        return;
    if (IsCurrent())
        pthread_detach(m_state->id);
    else
        pthread_join(m_state->id, nullptr);
    m_state.reset();
}

} // namespace platform
