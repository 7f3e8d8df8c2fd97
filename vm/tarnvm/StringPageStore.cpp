#include "vm/tarnvm/StringPageStore.h"

#include "vm/tarnvm/StringPage.h"

#include <cstdlib>
#include <new>

namespace tarnvm {

namespace {

// Chunks are aligned to their size, so that a page finds its store through
// the chunk's head without a word of its own.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kSlotBytes = (sizeof(CStringPage) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
// The chunk's head: the store that owns it.
constexpr std::size_t kHeadBytes = alignof(std::max_align_t);
static_assert(alignof(CStringPage) <= alignof(std::max_align_t));

} // namespace

CStringPageStore::~CStringPageStore()
{
    // Pages still in use belong to their table, which gives them back before
    // its store goes.
    for (CStringPage* page : m_spares)
        page->~CStringPage();
    for (void* chunk : m_chunks)
        std::free(chunk);
}

CStringPage* CStringPageStore::Make(const char* text)
{
    void* slot = AllocateSlot();
    if (!slot)
        return nullptr;
    auto* page = new (slot) CStringPage(text);
    page->m_storage = CPage::EStorage::Store;
    return page;
}

CStringPageStore& CStringPageStore::OwnerOf(CPage* page)
{
    const auto chunk = reinterpret_cast<std::uintptr_t>(page) & ~std::uintptr_t{kChunkBytes - 1};
    return **reinterpret_cast<CStringPageStore**>(chunk);
}

void* CStringPageStore::AllocateSlot()
{
    if (m_left < kSlotBytes) {
        auto* chunk = static_cast<std::uint8_t*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
        if (!chunk)
            return nullptr;
        m_chunks.push_back(chunk);
        *reinterpret_cast<CStringPageStore**>(chunk) = this;
        m_next = chunk + kHeadBytes;
        m_left = kChunkBytes - kHeadBytes;
    }
    void* slot = m_next;
    m_next += kSlotBytes;
    m_left -= kSlotBytes;
    return slot;
}

void ReturnStoredPage(CPage* page)
{
    CStringPageStore::OwnerOf(page).Give(static_cast<CStringPage*>(page));
}

} // namespace tarnvm
