#pragma once

#include "data/exfile/TextToken.h"

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace exfile {

// The values of the "#define" and "const" constants of one analysis. A value
// made of other constants refers to their values instead of copying them,
// so that a chain of automatic values stays small until it is used; the
// tokens are copied out only where a name is replaced.
class CConstantTable {
public:
    // A token of a value, or (reference >= 0) the whole value of an earlier
    // one.
    struct SPiece {
        STextToken token;
        int reference = -1;
    };
    using CValue = std::vector<SPiece>;

    // Keeps the value and gives its number; -1 when its expansion would be
    // longer than kMaxEXConstantTokens.
    int AddValue(CValue value);
    // The first value given to a name stays.
    void Define(std::string_view name, int value);
    // The value of the name, or -1.
    int Find(std::string_view name) const;
    std::uint64_t GetExpandedSize(int value) const { return m_values[static_cast<std::size_t>(value)].size; }
    // Appends the value's tokens, each on the given line.
    void Expand(int value, int line, std::vector<STextToken>& out) const;
    bool IsEmpty() const { return m_names.empty(); }
    // The most tokens any name is replaced by.
    std::uint64_t GetLargestExpandedSize() const;

private:
    struct SValue {
        CValue pieces;
        std::uint64_t size = 0;
        // Made only of tokens, as most values are: copied in one loop.
        bool flat = true;
    };
    struct SFrame {
        int value;
        std::size_t next;
    };

    std::vector<SValue> m_values;
    // The walk through values of values, kept from one expansion to the next.
    mutable std::vector<SFrame> m_stack;
    std::unordered_map<std::string, int> m_names;
    // The first bytes and lengths (63 and over counted as one) of the
    // names: every name of a text is looked up, and most are no constant.
    std::bitset<256> m_firstBytes;
    std::bitset<64> m_lengths;
};

} // namespace exfile
