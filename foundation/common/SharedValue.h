#pragma once

#include <memory>
#include <utility>

namespace common {

// A value that copies of its holder share until one of them writes it: for
// members that are large, rarely changed and copied with their owner, made
// by the thousand, where a value of their own in each would cost more
// memory than the rest of the owner. A holder without a value reads the
// default T. A holder belongs to one thread at a time, as a plain member
// would; the value may be shared between threads.
template <class T>
class TSharedValue {
public:
    TSharedValue() = default;
    explicit TSharedValue(std::shared_ptr<T> value) : m_value(std::move(value)) {}
    // Moving copies: a moved-from holder keeps its value.
    TSharedValue(const TSharedValue&) = default;
    TSharedValue& operator=(const TSharedValue&) = default;

    const T& Get() const { return m_value ? *m_value : Default(); }
    // The value to write, made this holder's own first when it is shared
    // (or the default). Write through it at once: kept past a copy of the
    // holder, it would write the copy's value too.
    T& Edit()
    {
        if (!m_value || m_value.use_count() > 1)
            m_value = std::make_shared<T>(Get());
        return *m_value;
    }

private:
    // Never destroyed, so that a holder read while the program ends still
    // finds it.
    static const T& Default()
    {
        static const T* const value = new T{};
        return *value;
    }

    std::shared_ptr<T> m_value;
};

} // namespace common
