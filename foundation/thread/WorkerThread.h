#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/common/RefCounter.h"

// A job for a worker thread: a counted object whose Run the worker calls
// once, releasing its reference afterwards.
class IWorkerThread : public IInterface {
public:
    virtual void Run() = 0;

protected:
    ~IWorkerThread() = default;
};

namespace thread {

// A job that calls one member function of a target it does not keep alive:
// the owner keeps the target until the job is gone. R is the member
// function's result, which the job drops; results travel back through the
// target.
template <class T, class R>
class CWorkerThread : public common::SuicideRefCounter<IWorkerThread> {
public:
    using Method = R (T::*)();

    CWorkerThread(T* target, Method method) : m_target(target), m_method(method) {}

    void Run() override
    {
        if (m_target && m_method)
            (m_target->*m_method)();
    }

private:
    T* m_target;
    Method m_method;
};

// A job that holds one reference to a counted target, so the target lives at
// least until the job is released, even when its owners let go of it while
// the job waits in the queue.
template <class T, class R>
class CLockedWorkerThread : public common::SuicideRefCounter<IWorkerThread> {
public:
    using Method = R (T::*)();

    CLockedWorkerThread(T* target, Method method) : m_target(target), m_method(method) {}

    void Run() override
    {
        // The holder's lock guards the pointer only: the call runs outside it.
        T* target = m_target.Get();
        if (target && m_method)
            (target->*m_method)();
    }

private:
    common::CInterfacePtr<T> m_target;
    Method m_method;
};

} // namespace thread
