#include "vm/tarnvm/DispatchTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarnvm {

namespace {

using Table = CDispatchTable;

// The run entries of one kind are numbered by page, then by condition.
constexpr int kPages = 3;
constexpr int kConditions = 6;
static_assert(Table::kGlobalRef == Table::kLocalRef + 1 && Table::kStructRef == Table::kLocalRef + 2);
static_assert(Table::kStructRefConst == Table::kLocalPair + 15 * kPages - 1);
static_assert(Table::kGlobalRefBranchLT == Table::kLocalRefBranchLT + kConditions &&
              Table::kStructRefBranchEQUALE == Table::kLocalRefBranchLT + kPages * kConditions - 1);
static_assert(Table::kConstCompareEQUALE == Table::kConstCompareLT + kConditions - 1 &&
              Table::kConstBranchEQUALE == Table::kConstBranchLT + kConditions - 1 &&
              Table::kBranchEQUALE == Table::kBranchLT + kConditions - 1);
// Conditions follow the comparison opcodes.
static_assert(GT == LT + 1 && LTE == LT + 2 && GTE == LT + 3 && NOTE == LT + 4 && EQUALE == LT + 5);
// The comparison that is true exactly when the one at the same place is not.
constexpr std::array<int, kConditions> kOpposite = {GTE - LT, LTE - LT, GT - LT, LT - LT, EQUALE - LT, NOTE - LT};

// The code seen from the loader's side: an instruction only counts where
// the whole of it lies inside the code.
class CCode {
public:
    explicit CCode(std::span<const std::uint8_t> code) : m_code(code) {}

    int OpcodeAt(std::size_t at) const
    {
        if (at > m_code.size() || m_code.size() - at < kOpcodeBytes)
            return -1;
        std::uint16_t opcode;
        std::memcpy(&opcode, m_code.data() + at, sizeof opcode);
        return opcode;
    }
    // The instruction at `at` is `opcode` and ends inside the code.
    bool Is(std::size_t at, int opcode) const
    {
        return OpcodeAt(at) == opcode && m_code.size() - at >= static_cast<std::size_t>(FindInstruction(opcode)->Size());
    }
    std::int32_t OperandAt(std::size_t at) const
    {
        std::int32_t word;
        std::memcpy(&word, m_code.data() + at + kOpcodeBytes, sizeof word);
        return word;
    }
    // A JUMP to a target inside the code is at `at`.
    bool Jumps(std::size_t at) const { return Is(at, JUMP) && Inside(OperandAt(at)); }
    // The condition under which the conditional jump at `at` follows a
    // comparison `compare` to a target inside the code, or -1.
    int Branch(std::size_t at, int compare) const
    {
        const bool ifZero = Is(at, JUMP_IF_ZERO);
        if (!ifZero && !Is(at, JUMP_IF_NONZERO))
            return -1;
        if (!Inside(OperandAt(at)))
            return -1;
        const int condition = compare - LT;
        return ifZero ? kOpposite[static_cast<std::size_t>(condition)] : condition;
    }
    static bool IsCompare(int opcode) { return opcode >= LT && opcode <= EQUALE; }

private:
    bool Inside(std::int32_t address) const
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(address)) < m_code.size();
    }

    std::span<const std::uint8_t> m_code;
};

constexpr std::size_t kPlain = kOpcodeBytes;
constexpr std::size_t kWithOperand = kOpcodeBytes + kOperandBytes;
// The longest runs: a variable, REF, PUSH c, a comparison and a conditional
// jump; or a variable, REF, PUSH c, PLUS and CALLFUNC.
constexpr std::size_t kLongestRun = 3 * kPlain + 3 * kWithOperand;

int PageOf(int opcode)
{
    switch (opcode) {
    case PUSHLOCALPAGE: return 0;
    case PUSHGLOBALPAGE: return 1;
    case PUSHSTRUCTPAGE: return 2;
    default: return -1;
    }
}

std::uint8_t Entry(int entry)
{
    return static_cast<std::uint8_t>(entry);
}

// "PUSH c" followed by this opcode is a run of its own.
bool StartsConstantRun(int follower)
{
    return follower == PLUS || follower == MINUS || follower == MUL || follower == DIV || follower == MOD ||
           follower == CALLHLL || CCode::IsCompare(follower);
}

// A variable at `at`: its page, "PUSH index", and what follows.
std::uint8_t VariableEntry(const CCode& code, std::size_t at, int page)
{
    const std::size_t next = at + kPlain + kWithOperand;
    switch (code.OpcodeAt(next)) {
    case INC: return Entry((code.Jumps(next + kPlain) ? Table::kLocalIncJump : Table::kLocalInc) + page);
    case DEC: return Entry(Table::kLocalDec + page);
    case REF: break;
    default: return Entry(Table::kLocalPair + page);
    }
    const std::size_t after = next + kPlain;
    if (code.Is(after, RETURN))
        return Entry(Table::kLocalRefReturn + page);
    if (code.Is(after, CALLMETHOD))
        return Entry(Table::kLocalRefCallMethod + page);
    if (code.OpcodeAt(after) == PLUS && code.Is(after + kPlain, RETURN))
        return Entry(Table::kLocalRefPlusReturn + page);
    if (code.Is(after, PUSH)) {
        const std::size_t then = after + kWithOperand;
        const int follower = code.OpcodeAt(then);
        const bool calls = code.Is(then + kPlain, CALLFUNC);
        if (follower == PLUS)
            return Entry((calls ? Table::kLocalRefPlusConstCall : Table::kLocalRefPlusConst) + page);
        if (follower == MINUS)
            return Entry((calls ? Table::kLocalRefMinusConstCall : Table::kLocalRefMinusConst) + page);
        if (follower == DIV)
            return Entry(Table::kLocalRefDivConst + page);
        if (follower == MOD)
            return Entry(Table::kLocalRefModConst + page);
        if (CCode::IsCompare(follower)) {
            const int condition = code.Branch(then + kPlain, follower);
            if (condition >= 0)
                return Entry(Table::kLocalRefBranchLT + page * kConditions + condition);
        }
        // Where "PUSH c" starts a run of its own, that run is the longer.
        if (!StartsConstantRun(follower))
            return Entry(Table::kLocalRefConst + page);
    }
    return Entry(Table::kLocalRef + page);
}

std::uint8_t EntryAt(const CCode& code, std::size_t at, int opcode)
{
    const int page = PageOf(opcode);
    if (page >= 0 && code.Is(at + kPlain, PUSH))
        return VariableEntry(code, at, page);
    // A library call's last argument.
    if ((opcode == PUSH || opcode == F_PUSH) && code.Is(at + kWithOperand, CALLHLL))
        return Entry(Table::kConstCallHll);
    if (opcode == PUSH) {
        const std::size_t next = at + kWithOperand;
        const int follower = code.OpcodeAt(next);
        if (follower == PLUS)
            return Entry(Table::kConstPlus);
        if (follower == MINUS)
            return Entry(Table::kConstMinus);
        if (follower == MUL)
            return Entry(Table::kConstMul);
        if (follower == DIV)
            return Entry(Table::kConstDiv);
        if (follower == MOD)
            return Entry(Table::kConstMod);
        if (CCode::IsCompare(follower)) {
            const int condition = code.Branch(next + kPlain, follower);
            return Entry(condition >= 0 ? Table::kConstBranchLT + condition
                                        : Table::kConstCompareLT + (follower - LT));
        }
    }
    if (CCode::IsCompare(opcode)) {
        const int condition = code.Branch(at + kPlain, opcode);
        if (condition >= 0)
            return Entry(Table::kBranchLT + condition);
    }
    if (opcode == PLUS && code.Is(at + kPlain, RETURN))
        return Entry(Table::kPlusReturn);
    if (opcode == ASSIGN && code.Is(at + kPlain, POP))
        return Entry(Table::kAssignPop);
    return Entry(detail::kOpcodeIndex[static_cast<std::size_t>(opcode)]);
}

} // namespace

void CDispatchTable::Build(std::span<const std::uint8_t> code)
{
    m_entries.assign(code.size() + 1, kGeneral);
    m_entries.shrink_to_fit();
    const CCode view(code);
    std::size_t at = 0;
    for (int opcode; (opcode = view.OpcodeAt(at)) >= 0;) {
        const SInstruction* instruction = FindInstruction(opcode);
        // An undefined opcode is reported when it runs; where an instruction
        // after it would start is not known, so the pass goes on at the
        // next opcode's place.
        if (!instruction) {
            at += kOpcodeBytes;
            continue;
        }
        if (!view.Is(at, opcode))
            break;
        m_entries[at] = EntryAt(view, at, opcode);
        at += static_cast<std::size_t>(instruction->Size());
    }
}

void CDispatchTable::Trace(const CDispatchTable& plain, std::span<const std::uint8_t> code,
                           std::span<const int> offsets)
{
    m_entries.resize(plain.m_entries.size());
    std::copy(plain.m_entries.begin(), plain.m_entries.end(), m_entries.begin());
    if (m_entries.size() != code.size() + 1)
        return;
    const CCode view(code);
    for (const int offset : offsets) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= code.size())
            continue;
        const auto at = static_cast<std::size_t>(offset);
        // Only runs can reach over an offset; each becomes its first
        // instruction alone.
        for (std::size_t start = at >= kLongestRun ? at - kLongestRun + 1 : 0; start < at; ++start) {
            const std::uint8_t entry = m_entries[start];
            if (entry > kGeneral && entry < kTrap)
                m_entries[start] = Entry(detail::kOpcodeIndex[static_cast<std::size_t>(view.OpcodeAt(start))]);
        }
        m_entries[at] = kTrap;
    }
}

} // namespace tarnvm
