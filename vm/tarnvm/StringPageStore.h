#pragma once

#include "vm/tarnvm/StringPage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnvm {

// Where a table makes its string pages, the pages scripts make and drop
// most. Pages are carved out of large chunks, and a page given back keeps
// its object and its small block for the next string: once a table has
// held as many strings at once, making and dropping one costs no heap call.
// What a burst of strings took is kept until the table goes, as the table
// keeps its entries for them.
class CStringPageStore {
public:
    CStringPageStore() = default;
    ~CStringPageStore();
    CStringPageStore(const CStringPageStore&) = delete;
    CStringPageStore& operator=(const CStringPageStore&) = delete;

    // A new page holding the text; null when the heap is exhausted. Every
    // string a script makes comes here, so a spare is taken inline.
    CStringPage* Take(const char* text)
    {
        if (m_spares.empty())
            return Make(text);
        CStringPage* page = m_spares.back();
        m_spares.pop_back();
        page->Assign(text);
        return page;
    }
    // Takes back a page made by Take, in whatever state it is.
    void Give(CStringPage* page)
    {
        page->Recycle(kMaxSpareBlock);
        m_spares.push_back(page);
    }
    // The store a page made by Take came from.
    static CStringPageStore& OwnerOf(CPage* page);

private:
    // Spare pages keep a block up to this size; a longer one goes back to
    // the heap with the string.
    static constexpr unsigned kMaxSpareBlock = 64;

    CStringPage* Make(const char* text);
    void* AllocateSlot();

    std::vector<void*> m_chunks;
    std::vector<CStringPage*> m_spares;
    std::uint8_t* m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace tarnvm
