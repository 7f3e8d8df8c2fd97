#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace decodecg {

// Working memory a decoder needs for one picture only (the planes a QNT
// is inflated into, an AJP's mask, a grey PNG's rows), kept from one
// picture to the next. A game showing a new CG every frame would otherwise
// make and free a block of megabytes every frame: the C library's
// allocator serves such blocks from its heap once one of their size was
// freed, and a freed block below others still in use stays resident, so
// the holes add up beside the pictures the CG cache keeps.
//
// One block is kept, grown to the largest asked for up to kMaxKept: past
// that the allocator maps a block on its own whatever it did before, and
// gives it back when it is freed, so a larger one is made for its picture
// alone. The block is lent to one decode at a time; a picture decoded
// meanwhile on another thread (the CG manager's worker and the main
// thread) gets a block of its own.
class CDecodeScratch {
public:
    static constexpr std::size_t kMaxKept = std::size_t(32) << 20;

    // Bytes lent for one picture, as the last picture left them; given
    // back when the lease goes.
    class CLease {
    public:
        CLease() = default;
        CLease(CLease&& other) noexcept;
        CLease& operator=(CLease&& other) noexcept;
        ~CLease();

        // Null when the memory could not be had.
        std::uint8_t* Data() const { return m_data; }

    private:
        friend class CDecodeScratch;
        CDecodeScratch* m_owner = nullptr;
        std::unique_ptr<std::uint8_t[]> m_own;
        std::uint8_t* m_data = nullptr;
    };

    CDecodeScratch() = default;
    CDecodeScratch(const CDecodeScratch&) = delete;
    CDecodeScratch& operator=(const CDecodeScratch&) = delete;

    // At least `size` bytes.
    CLease Borrow(std::size_t size);
    // The bytes kept between pictures.
    std::size_t GetKeptSize();

private:
    void GiveBack();

    std::mutex m_lock;
    bool m_lent = false;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_size = 0;
};

} // namespace decodecg
