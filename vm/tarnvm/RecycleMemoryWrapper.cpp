/*
 * Passes size and buffer calls through to a page's byte buffer, whose memory the view never owns.
 */
#include "vm/tarnvm/RecycleMemoryWrapper.h"

#include "foundation/memory/FastMemory.h"

#include <climits>

namespace tarnvm {

// Stops at zero, so surplus calls can't make the count negative.
int CRecycleMemoryWrapper::Release()
{
    if (m_count > 0)
        --m_count;
    return m_count;
}

// A negative size fails with the buffer already emptied, whereas Resize leaves the contents alone.
bool CRecycleMemoryWrapper::Alloc(int size)
{
    m_buffer.Resize(0);
    if (size < 0)
        return false;
    return m_buffer.Resize(static_cast<unsigned>(size));
}

bool CRecycleMemoryWrapper::Resize(int size)
{
    if (size < 0)
        return false;
    return m_buffer.Resize(static_cast<unsigned>(size));
}

void CRecycleMemoryWrapper::Clear()
{
    m_buffer.Resize(0);
}

int CRecycleMemoryWrapper::GetSize()
{
    // A page block never reaches 2 GB; clamp rather than turn negative.
    return m_buffer.Size() > INT_MAX ? INT_MAX : static_cast<int>(m_buffer.Size());
}

std::uint8_t* CRecycleMemoryWrapper::GetBuffer()
{
    return m_buffer.Size() == 0 ? nullptr : m_buffer.Data();
}

} // namespace tarnvm
