#pragma once

#include "foundation/common/AddressSanitizer.h"
#include "foundation/common/PrefetchLines.h"

#include <cstddef>
#include <new>

#if defined(MEREL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace common {

// The heap blocks of one class, kept for the next object of the class when
// an object goes: for objects made and let go of by the thousand (every part
// of a scene on each parts-state load), where the general heap spends more
// on sorting its free lists than the object costs to build. Each thread
// keeps blocks up to kKeptBytes; more go back to the heap, and so do all of them
// when the thread ends (objects that go after that go straight to the heap).
// Only blocks of exactly sizeof(T) are kept: a derived class that does not
// declare its own goes to the heap. A kept block is poisoned for the address
// sanitizer but for its link, so that a use after the object went is still
// found.
//
// A class takes it with
//     static void* operator new(std::size_t size) { return common::TRecycledBlocks<C>::Take(size); }
//     static void operator delete(void* block, std::size_t size) { common::TRecycledBlocks<C>::Give(block, size); }
template <class T, std::size_t kKeptBytes = std::size_t(4) << 20>
class TRecycledBlocks {
public:
    static void* Take(std::size_t size)
    {
        SList& list = s_list;
        if (size == sizeof(T) && list.first) {
            void* block = list.first;
            Unpoison(block);
            list.first = LinkIn(block)->next;
            --list.count;
            // The next object of the class is most likely made soon after
            // this one, and a kept block has mostly left the cache since its
            // object went: neither the link it holds nor the constructor's
            // writes wait for memory then.
            if (list.first)
                PrefetchLines<sizeof(T)>(list.first);
            return block;
        }
        return ::operator new(size);
    }

    static void Give(void* block, std::size_t size)
    {
        SList& list = s_list;
        if (block && size == sizeof(T) && !list.closed && list.count < kKept) {
            if (!list.armed)
                Arm(list);
            ::new (LinkIn(block)) SLink{list.first};
            list.first = block;
            ++list.count;
            Poison(block);
            return;
        }
        ::operator delete(block);
    }

    // Blocks this thread keeps now.
    static std::size_t KeptCount() { return s_list.count; }

private:
    static_assert(sizeof(T) >= sizeof(void*), "a kept block holds the link to the next one");
    static constexpr std::size_t kKept = kKeptBytes / sizeof(T);

    struct SLink {
        void* next;
    };
    // A kept block holds the link to the next one in its last aligned word,
    // the only part left unpoisoned: the leak checker reads no poisoned
    // memory, so a link anywhere else would hide every kept block behind the
    // first from it, and a stale pointer's most likely read, the first word
    // (a virtual table), still traps.
    static constexpr std::size_t kLinkOffset = (sizeof(T) - sizeof(SLink)) / alignof(SLink) * alignof(SLink);
    static SLink* LinkIn(void* block) { return reinterpret_cast<SLink*>(static_cast<char*>(block) + kLinkOffset); }
    // Trivially destroyed, so that it may still be asked after the thread's
    // closer has run.
    struct SList {
        void* first = nullptr;
        std::size_t count = 0;
        bool armed = false;
        bool closed = false;
    };
    struct SCloser {
        SCloser() = default;
        SCloser(const SCloser&) = delete;
        SCloser& operator=(const SCloser&) = delete;
        ~SCloser()
        {
            SList& list = s_list;
            list.closed = true;
            while (void* block = list.first) {
                Unpoison(block);
                list.first = LinkIn(block)->next;
                ::operator delete(block);
            }
            list.count = 0;
        }
    };

    static void Arm(SList& list)
    {
        thread_local SCloser closer;
        (void)closer;
        list.armed = true;
    }
    static void Poison(void* block)
    {
#if defined(MEREL_ASAN)
        ASAN_POISON_MEMORY_REGION(block, kLinkOffset);
#else
        (void)block;
#endif
    }
    static void Unpoison(void* block)
    {
#if defined(MEREL_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(T));
#else
        (void)block;
#endif
    }

    static inline thread_local SList s_list{};
};

// The same for objects made with std::allocate_shared: the object and its
// count share one block, taken from the pool of that block's type.
template <class T>
class TRecycledAllocator {
public:
    using value_type = T;

    TRecycledAllocator() = default;
    template <class U>
    TRecycledAllocator(const TRecycledAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count == 1)
            return static_cast<T*>(TRecycledBlocks<T>::Take(sizeof(T)));
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count)
    {
        if (count == 1)
            TRecycledBlocks<T>::Give(block, sizeof(T));
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const TRecycledAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace common
