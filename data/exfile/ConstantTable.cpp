/*
 * Stores constant values as numbered lists of pieces and writes them out as plain tokens on
 * demand. AddValue works out the expanded size once, from the sizes of the values referred to, so
 * callers can check lengths without expanding anything. Define ties a name to such a number, and
 * Find leads back to it.
 */
#include "data/exfile/ConstantTable.h"

#include "data/exfile/EXFormat.h"

#include <algorithm>
#include <utility>

namespace exfile {

int CConstantTable::AddValue(CValue value)
{
    std::uint64_t size = 0;
    bool flat = true;
    for (const SPiece& piece : value) {
        // A reference must be the number of a value already stored, as it is used as an index
        // unchecked. Testing the limit after each piece keeps the sum from overflowing.
        size += piece.reference >= 0 ? GetExpandedSize(piece.reference) : 1;
        flat = flat && piece.reference < 0;
        if (size > kMaxEXConstantTokens)
            return -1;
    }
    m_values.push_back({std::move(value), size, flat});
    return static_cast<int>(m_values.size()) - 1;
}

namespace {

std::size_t LengthSlot(std::string_view name)
{
    return name.size() < 63 ? name.size() : 63;
}

} // namespace

void CConstantTable::Define(std::string_view name, int value)
{
    m_names.emplace(name, value);
    if (!name.empty())
        m_firstBytes.set(static_cast<std::uint8_t>(name.front()));
    m_lengths.set(LengthSlot(name));
}

int CConstantTable::Find(std::string_view name) const
{
    // These marks can let a name through that is no constant, but never reject one that is. They
    // spare most lookups the string built below.
    if ((!name.empty() && !m_firstBytes.test(static_cast<std::uint8_t>(name.front()))) ||
        !m_lengths.test(LengthSlot(name)))
        return -1;
    const auto found = m_names.find(std::string(name));
    return found == m_names.end() ? -1 : found->second;
}

std::uint64_t CConstantTable::GetLargestExpandedSize() const
{
    std::uint64_t largest = 0;
    for (const auto& [name, value] : m_names)
        largest = std::max(largest, GetExpandedSize(value));
    return largest;
}

void CConstantTable::Expand(int value, int line, std::vector<STextToken>& out) const
{
    const SValue& whole = m_values[static_cast<std::size_t>(value)];
    if (whole.flat) {
        for (const SPiece& piece : whole.pieces) {
            out.push_back(piece.token);
            out.back().line = line;
        }
        return;
    }
    // Values refer only to earlier ones, so the walk ends; it keeps its own
    // stack, since a chain of automatic values can be long.
    std::vector<SFrame>& stack = m_stack;
    stack.assign(1, {value, 0});
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        const CValue& pieces = m_values[static_cast<std::size_t>(frame.value)].pieces;
        if (frame.next == pieces.size()) {
            stack.pop_back();
            continue;
        }
        // Step past the piece before pushing, because push_back may move the stack and leave frame
        // dangling.
        const SPiece& piece = pieces[frame.next++];
        if (piece.reference >= 0) {
            stack.push_back({piece.reference, 0});
        } else {
            out.push_back(piece.token);
            out.back().line = line;
        }
    }
}

} // namespace exfile
