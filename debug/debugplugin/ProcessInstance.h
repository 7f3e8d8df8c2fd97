#pragma once

#include <utility>

namespace debugplugin {

// The one object of a plug-in that lives for the whole process: made at its
// first creation, handed out with a reference added, and let go of at
// shutdown, so that it outlives reloads.
template <class T>
class CProcessInstance {
public:
    // The object with a reference added for the caller; make() creates it
    // the first time, holding the process's own reference.
    template <class Make>
    T* Get(Make make)
    {
        if (!m_object)
            m_object = make();
        m_object->AddRef();
        return m_object;
    }
    // Lets go of the process's own reference.
    void Release()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    // No reference added; null before the first creation.
    T* Find() const { return m_object; }

private:
    T* m_object = nullptr;
};

} // namespace debugplugin
