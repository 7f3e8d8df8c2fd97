#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace common {

// Hands out integer identifiers from [first, first + max), always the lowest
// free one, and keeps its state in save images.
class CIDManager {
public:
    // first + max is taken in 32-bit arithmetic: a range that reaches past
    // the largest int wraps its end below first, and such a manager (the main
    // EX file's) ignores Reserve and Free, so its identifiers only count up.
    CIDManager(int first, int max);
    virtual ~CIDManager() = default;

    // The lowest free identifier, or -1 when max identifiers are in use.
    int Allocate();
    // Marks id as used; ignored outside [first, end).
    void Reserve(int id);
    // Makes id free again; ignored outside [first, end).
    void Free(int id);

    bool Save(fileimage::CFileImageMaker& image) const;
    // Images before version 40 hold no manager data: true, nothing changed.
    // False on a short image, and when the used ids are not strictly
    // ascending inside the range. A short image leaves the lists with what
    // was read so far; ids out of order are dropped.
    bool Load(int version, fileimage::CFileImageAnalyser& image);

private:
    int IdAt(std::size_t index) const;
    std::size_t FirstGap() const;
    void KeepOrderAt(std::size_t position);
    bool InAllocationOrder() const;

    std::int32_t m_first;
    std::int32_t m_end;
    std::int32_t m_max;
    // Ascending in the range's order: Allocate and Reserve keep it so, and
    // Load refuses a list that is not.
    std::vector<std::int32_t> m_used;
    // Kept for the images only; nothing else reads it.
    std::vector<std::int32_t> m_saved;
    // m_used is strictly ascending, so its first gap can be found by halving.
    bool m_ascending = true;
};

} // namespace common
