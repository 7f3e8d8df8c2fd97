#include "graphics/ririduri/SpritePool.h"

#include "foundation/common/AddressSanitizer.h"

#include <new>

#if defined(MEREL_ASAN) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
// A free slot is fenced off like freed heap memory, so that a sprite used
// after its last release is still reported.
#define MEREL_FENCE_SLOT(slot, size) ASAN_POISON_MEMORY_REGION(slot, size)
#define MEREL_OPEN_SLOT(slot, size) ASAN_UNPOISON_MEMORY_REGION(slot, size)
#else
#define MEREL_FENCE_SLOT(slot, size) ((void)(slot), (void)(size))
#define MEREL_OPEN_SLOT(slot, size) ((void)(slot), (void)(size))
#endif

namespace ririduri {

namespace {
constexpr std::align_val_t kLine{64};
} // namespace

CSpritePool::CSpritePool(std::size_t slotSize, std::size_t slotsPerBlock)
    : m_slotSize(slotSize), m_slotsPerBlock(slotsPerBlock)
{
}

CSpritePool::~CSpritePool()
{
    for (void* block : m_blocks) {
        MEREL_OPEN_SLOT(block, m_slotSize * m_slotsPerBlock);
        ::operator delete(block, kLine);
    }
}

void CSpritePool::AddBlock()
{
    auto* block = static_cast<unsigned char*>(::operator new(m_slotSize * m_slotsPerBlock, kLine));
    m_blocks.push_back(block);
    // Room for every slot, so that giving one back never allocates.
    m_free.reserve(m_blocks.size() * m_slotsPerBlock);
    MEREL_FENCE_SLOT(block, m_slotSize * m_slotsPerBlock);
    // The first slot is taken first.
    for (std::size_t i = m_slotsPerBlock; i-- > 0;)
        m_free.push_back(block + i * m_slotSize);
}

void* CSpritePool::Take(std::size_t size)
{
    if (size > m_slotSize)
        throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_free.empty())
        AddBlock();
    void* slot = m_free.back();
    m_free.pop_back();
    MEREL_OPEN_SLOT(slot, m_slotSize);
    return slot;
}

void CSpritePool::Give(void* slot) noexcept
{
    if (!slot)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    MEREL_FENCE_SLOT(slot, m_slotSize);
    m_free.push_back(slot);
}

} // namespace ririduri
