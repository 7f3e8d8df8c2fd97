/*
 * Lends one reusable block to a decode, or a private one when the block is already lent, the
 * request is too large or allocation fails. Borrow marks the block lent under the lock; the lease
 * clears that mark through GiveBack when it is destroyed or assigned over. The borrower uses the
 * bytes without the lock, so a lease must end before its scratch does.
 */
#include "images/decodecg/DecodeScratch.h"

#include <new>
#include <utility>

namespace decodecg {

CDecodeScratch::CLease::CLease(CLease&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_own(std::move(other.m_own)),
      m_data(std::exchange(other.m_data, nullptr))
{
}

CDecodeScratch::CLease& CDecodeScratch::CLease::operator=(CLease&& other) noexcept
{
    if (this != &other) {
        // The old loan ends before m_owner is overwritten, or m_lent would stay set and later
        // pictures could not use the kept block.
        if (m_owner)
            m_owner->GiveBack();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_own = std::move(other.m_own);
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

CDecodeScratch::CLease::~CLease()
{
    if (m_owner)
        m_owner->GiveBack();
}

CDecodeScratch::CLease CDecodeScratch::Borrow(std::size_t size)
{
    CLease lease;
    if (size <= kMaxKept) {
        const std::lock_guard lock(m_lock);
        if (!m_lent) {
            if (m_size < size) {
                // The smaller block goes first: both at once would be the
                // peak this saves.
                m_block.reset();
                m_block.reset(new (std::nothrow) std::uint8_t[size]);
                m_size = m_block ? size : 0;
            }
            if (m_block) {
                m_lent = true;
                lease.m_owner = this;
                lease.m_data = m_block.get();
                return lease;
            }
        }
    }
    lease.m_own.reset(new (std::nothrow) std::uint8_t[size]);
    lease.m_data = lease.m_own.get();
    return lease;
}

std::size_t CDecodeScratch::GetKeptSize()
{
    const std::lock_guard lock(m_lock);
    return m_size;
}

void CDecodeScratch::GiveBack()
{
    const std::lock_guard lock(m_lock);
    m_lent = false;
}

} // namespace decodecg
