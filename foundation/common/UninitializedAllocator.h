#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace common {

// An allocator whose construction without arguments default-initialises:
// a vector of trivial elements resized over new room leaves them as they
// are, for buffers about to be written whole, with no pass that clears
// them first.
template <class T>
class CUninitializedAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = CUninitializedAllocator<U>;
    };

    CUninitializedAllocator() = default;
    template <class U>
    CUninitializedAllocator(const CUninitializedAllocator<U>&) noexcept
    {
    }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... TArgs>
    void construct(U* at, TArgs&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<TArgs>(args)...);
    }
};

} // namespace common
