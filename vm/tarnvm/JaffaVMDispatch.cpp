#include "vm/tarnvm/JaffaVM.h"

#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/JaffaVMPlainCalls.h"
#include "vm/tarnvm/Operators.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The dispatch loop. It is written once and instantiated twice: back to back
// (computed goto from each handler straight to the next one) and one
// instruction at a time for the debugger and the polling state.
//
// The loop keeps the instruction pointer and the operand stack in locals.
// Instructions that only move words between the stack and page slots run
// here; everything else is a member function, called with the locals
// written back and followed by a check whether the loop is to go on. Only
// such calls can change the machine's state, flags or pages, so the simple
// instructions never check anything but their own operands.

#if !defined(__GNUC__)
#error "the dispatch loop needs labels as values (GCC or Clang)"
#endif

namespace tarnvm {

static_assert(std::endian::native == std::endian::little, "code words are read in place as little-endian");

namespace {

// Handlers in instruction-table order, then the one for undefined opcodes.
#define MEREL_HANDLERS(X)                                                                                        \
    X(PUSH) X(POP) X(REF) X(REFREF) X(PUSHGLOBALPAGE) X(PUSHLOCALPAGE) X(NEG) X(NOT) X(BITNOT) X(PLUS) X(MINUS)  \
    X(MUL) X(DIV) X(MOD) X(AND) X(OR) X(XOR) X(LSHIFT) X(RSHIFT) X(LT) X(GT) X(LTE) X(GTE) X(NOTE) X(EQUALE)      \
    X(ASSIGN) X(PLUSA) X(MINUSA) X(MULA) X(DIVA) X(MODA) X(ANDA) X(ORA) X(XORA) X(LSHIFTA) X(RSHIFTA)           \
    X(F_ASSIGN) X(F_PLUSA) X(F_MINUSA) X(F_MULA) X(F_DIVA) X(DUP_PAIR) X(DUP_UNDER_PAIR) X(JUMP)                 \
    X(JUMP_IF_ZERO) X(JUMP_IF_NONZERO) X(RETURN) X(CALLFUNC) X(INC) X(DEC) X(FLOAT_TO_INT) X(INT_TO_FLOAT)      \
    X(F_NEG) X(F_PLUS) X(F_MINUS) X(F_MUL) X(F_DIV) X(F_LT) X(F_GT) X(F_LTE) X(F_GTE) X(F_NOTE) X(F_EQUALE)    \
    X(F_PUSH) X(S_PUSH) X(S_ADD) X(S_ASSIGN) X(S_NOTE) X(S_EQUALE) X(SR_ASSIGN) X(C_REF) X(C_ASSIGN)           \
    X(MSG_CALL) X(CALLHLL) X(PUSHSTRUCTPAGE) X(CALLMETHOD) X(CMD_SWITCH) X(STRSWITCH) X(FUNC_MARK)               \
    X(CODE_END_MARK) X(SWAP) X(R_ASSIGN) X(ASSERT) X(S_LT) X(S_GT) X(S_LTE) X(S_GTE) X(NEW) X(DeletePage)       \
    X(PAGE_COPY) X(DUP) X(DUP_SECOND) X(SP_INC) X(FUNC_END_MARK) X(R_EQUALE) X(R_NOTE) X(INT_TO_BOOL)          \
    X(S_MOD) X(S_PLUSA2) X(OBJSWAP) X(DG_CALL) X(DG_ASSIGN) X(DG_PLUSA) X(DG_NEW_FROM_METHOD) X(DG_MINUSA)       \
    X(DG_CALLBEGIN) X(DG_NEW) X(DG_STR_TO_METHOD) X(PUSHPARENTPAGE) X(A_ASSIGN) X(AS)

#define MEREL_HANDLER_NAME(name) std::string_view(#name),
constexpr std::string_view kHandlerNames[] = {MEREL_HANDLERS(MEREL_HANDLER_NAME)};
#undef MEREL_HANDLER_NAME

constexpr bool HandlersFollowTheTable()
{
    if (std::size(kHandlerNames) != static_cast<std::size_t>(kInstructionCount))
        return false;
    for (int i = 0; i < kInstructionCount; ++i) {
        if (kHandlerNames[i] != kInstructions[i].name)
            return false;
    }
    return true;
}
static_assert(HandlersFollowTheTable(), "the handler list must follow the instruction table");

constexpr int kUnknownHandler = kInstructionCount;

// Opcode -> handler; opcodes at or above the limit are clamped onto the
// last entry, which is undefined like every gap in the numbering.
constexpr std::array<std::uint8_t, kOpcodeLimit + 1> MakeHandlerIndex()
{
    std::array<std::uint8_t, kOpcodeLimit + 1> index{};
    for (int op = 0; op <= kOpcodeLimit; ++op) {
        const int position = op < kOpcodeLimit ? detail::kOpcodeIndex[static_cast<std::size_t>(op)] : -1;
        index[static_cast<std::size_t>(op)] = static_cast<std::uint8_t>(position < 0 ? kUnknownHandler : position);
    }
    return index;
}
constexpr auto kHandlerIndex = MakeHandlerIndex();

using DispatchTable = std::array<const void*, kOpcodeLimit + 1>;

// One label per opcode, so that dispatch is a single indexed jump.
DispatchTable Flatten(const void* const* handlers)
{
    DispatchTable table{};
    for (std::size_t op = 0; op < table.size(); ++op)
        table[op] = handlers[kHandlerIndex[op]];
    return table;
}

// The instructions a PUSH hands its constant to directly.
constexpr std::array<bool, kOpcodeLimit> MakeTakesConstant()
{
    std::array<bool, kOpcodeLimit> takes{};
    for (int op : {PLUS, MINUS, MUL, LT, GT, LTE, GTE, NOTE, EQUALE})
        takes[static_cast<std::size_t>(op)] = true;
    return takes;
}
constexpr auto kTakesConstant = MakeTakesConstant();

constexpr int kMaxInstructionBytes = kOpcodeBytes + kOperandBytes * kMaxOperands;
// Room kept free above the stack top, so that an instruction that pushes
// a few words checks for room once.
constexpr int kStackSlack = 4;

inline std::int32_t ReadWord(const std::uint8_t* at)
{
    std::int32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline unsigned ReadOpcode(const std::uint8_t* at)
{
    std::uint16_t opcode;
    std::memcpy(&opcode, at, sizeof opcode);
    return opcode;
}

inline const char* NameOf(unsigned opcode)
{
    const SInstruction* instruction = FindInstruction(static_cast<int>(opcode));
    return instruction ? instruction->name.data() : "";
}

} // namespace

template <bool kSingle>
void CJaffaVM::Interpret(ELoop loop)
{
#define MEREL_LABEL_ADDRESS(name) &&L_##name,
    static const void* const kLabels[] = {MEREL_HANDLERS(MEREL_LABEL_ADDRESS) &&L_UNKNOWN};
#undef MEREL_LABEL_ADDRESS
    static_assert(std::size(kLabels) == kUnknownHandler + 1);
    static const DispatchTable kDispatch = Flatten(kLabels);

    const std::uint8_t* const codeStart = m_codeStart;
    const std::uint8_t* const codeEnd = m_codeEnd;
    const std::uint8_t* const safeEnd = m_safeEnd;
    const auto codeSize = static_cast<std::uint32_t>(codeEnd - codeStart);
    const bool nestedLoop = loop == ELoop::Nested;

    const std::uint8_t* ip;
    int* base;
    int* sp;
    int* limit;
    unsigned opcode = 0;
    // The result of the integer comparison just made.
    std::int32_t compared = 0;

    // The variable-list page used last: simple instructions cannot free or
    // resize pages, so it stays valid until the next member call.
    std::int32_t cachedPage;
    // The current call's local page number, as PUSHLOCALPAGE pushes it;
    // only member calls and the plain calls and returns change it.
    std::int32_t localNumber;
    std::int32_t* cachedSlots;
    std::uint32_t cachedCount;

    const auto lookUpSlot = [&](std::int32_t page, std::int32_t index) -> std::int32_t* {
        if (page == cachedPage && static_cast<std::uint32_t>(index) < cachedCount)
            return cachedSlots + index;
        CVarListPage* found = m_pages.GetVarListPage(page);
        if (!found)
            return nullptr;
        cachedPage = page;
        cachedSlots = found->Vars();
        cachedCount = static_cast<std::uint32_t>(found->GetVarCount());
        return static_cast<std::uint32_t>(index) < cachedCount ? cachedSlots + index : nullptr;
    };

#define MEREL_SYNC()                                                                                             \
    do {                                                                                                         \
        m_ip = ip;                                                                                               \
        m_stack.Resize(static_cast<unsigned>(sp - base));                                                       \
    } while (0)
#define MEREL_RELOAD()                                                                                           \
    do {                                                                                                         \
        ip = m_ip;                                                                                               \
        base = m_stack.Data();                                                                                   \
        sp = base + m_stack.Count();                                                                             \
        limit = base + m_stack.Capacity() - kStackSlack;                                                         \
        cachedPage = -1;                                                                                         \
        localNumber = m_localStack.IsEmpty() ? -1 : m_localStack.Top();                                          \
        cachedSlots = nullptr;                                                                                   \
        cachedCount = 0;                                                                                         \
    } while (0)
#define MEREL_DISPATCH()                                                                                         \
    do {                                                                                                         \
        if (ip >= safeEnd) [[unlikely]]                                                                          \
            goto near_end;                                                                                       \
        opcode = ReadOpcode(ip);                                                                                 \
        ip += kOpcodeBytes;                                                                                      \
        goto* kDispatch[opcode < kOpcodeLimit ? opcode : kOpcodeLimit];                              \
    } while (0)
#define NEXT()                                                                                                   \
    do {                                                                                                         \
        if (kSingle)                                                                                             \
            goto done;                                                                                           \
        MEREL_DISPATCH();                                                                                        \
    } while (0)
// After a member call: its effects are in the members, and it may have
// changed whether this loop goes on.
#define CALL(expression)                                                                                         \
    do {                                                                                                         \
        MEREL_SYNC();                                                                                            \
        (void)(expression);                                                                                      \
        MEREL_RELOAD();                                                                                          \
        if (kSingle)                                                                                             \
            goto done;                                                                                           \
        if (!((nestedLoop ? m_nested : m_state == vmstate::Run) && m_fast && !m_pumpReached))                     \
            goto leave;                                                                                          \
        MEREL_DISPATCH();                                                                                        \
    } while (0)
#define NEED(n)                                                                                                  \
    do {                                                                                                         \
        if (sp - base < (n)) [[unlikely]]                                                                        \
            goto underflow;                                                                                      \
    } while (0)
#define ROOM()                                                                                                   \
    do {                                                                                                         \
        if (sp >= limit) [[unlikely]]                                                                            \
            goto grow;                                                                                           \
    } while (0)
#define OPERAND() (ip += kOperandBytes, ReadWord(ip - kOperandBytes))
#define INT_UNARY(name, op)                                                                                      \
    L_##name : NEED(1);                                                                                          \
    sp[-1] = op(sp[-1]);                                                                                         \
    NEXT();
#define INT_BINARY(name, op)                                                                                     \
    L_##name : NEED(2);                                                                                          \
    sp[-2] = op(sp[-2], sp[-1]);                                                                                 \
    --sp;                                                                                                        \
    NEXT();
// A comparison followed by a conditional jump: both at once (compare_tail),
// unless the jump would leave the code (it then reports on its own).
#define INT_COMPARE(name, op)                                                                                    \
    L_##name : NEED(2);                                                                                          \
    compared = op(sp[-2], sp[-1]);                                                                               \
    --sp;                                                                                                        \
    goto compare_tail;
#define FLOAT_BINARY(name, op)                                                                                   \
    L_##name : NEED(2);                                                                                          \
    sp[-2] = ops::FromFloat(op(ops::AsFloat(sp[-2]), ops::AsFloat(sp[-1])));                                     \
    --sp;                                                                                                        \
    NEXT();
#define FLOAT_COMPARE(name, op)                                                                                  \
    L_##name : NEED(2);                                                                                          \
    sp[-2] = op(ops::AsFloat(sp[-2]), ops::AsFloat(sp[-1]));                                                     \
    --sp;                                                                                                        \
    NEXT();
// One variable updated in place: [page, index, value] -> [new value] for
// the compound assignments, [page, index] -> [] for the steps.
#define SLOT_UPDATE(name, words, update, pushes)                                                                 \
    L_##name : {                                                                                                 \
        NEED(words);                                                                                             \
        sp -= (words);                                                                                           \
        const std::int32_t page = sp[0];                                                                         \
        [[maybe_unused]] const std::int32_t operand = sp[(words)-1];                                             \
        std::int32_t* slot = lookUpSlot(page, sp[1]);                                                            \
        if (!slot) [[unlikely]]                                                                                  \
            CALL(ExecSlotFailure(page, #name));                                                                  \
        *slot = (update);                                                                                        \
        if (pushes)                                                                                              \
            *sp++ = *slot;                                                                                       \
        NEXT();                                                                                                  \
    }
#define INT_COMPOUND(name, op) SLOT_UPDATE(name, 3, op(*slot, operand), true)
#define FLOAT_COMPOUND(name, op)                                                                                 \
    SLOT_UPDATE(name, 3, ops::FromFloat(op(ops::AsFloat(*slot), ops::AsFloat(operand))), true)
#define STEP(name, op) SLOT_UPDATE(name, 2, op(*slot, 1), false)
// A variable's page followed by "PUSH index" and REF or INC: the three
// instructions at once when the slot exists. Otherwise, or one instruction
// at a time, the page is pushed and the others follow on their own, so
// that every report is made as it would be anyway.
#define VARIABLE_SHORTCUT(page)                                                                                  \
    do {                                                                                                         \
        if (!kSingle && codeEnd - ip >= 2 * kOpcodeBytes + kOperandBytes && ReadOpcode(ip) == PUSH) {            \
            const unsigned follower = ReadOpcode(ip + kOpcodeBytes + kOperandBytes);                             \
            if (follower == REF || follower == INC) {                                                            \
                std::int32_t* slot = lookUpSlot(page, ReadWord(ip + kOpcodeBytes));                             \
                if (slot) {                                                                                      \
                    ip += 2 * kOpcodeBytes + kOperandBytes;                                                      \
                    if (follower == REF)                                                                         \
                        *sp++ = *slot;                                                                           \
                    else                                                                                         \
                        *slot = ops::Plus(*slot, 1);                                                             \
                    NEXT();                                                                                      \
                }                                                                                                \
            }                                                                                                    \
        }                                                                                                        \
    } while (0)
// The variables looked up next are most likely the current call's.
#define CACHE_LOCAL_PAGE(local)                                                                                  \
    do {                                                                                                         \
        cachedPage = localNumber = m_localStack.Top();                                                           \
        cachedSlots = (local)->Vars();                                                                           \
        cachedCount = static_cast<std::uint32_t>((local)->GetVarCount());                                        \
    } while (0)
// Into a call EnterPlainCall can make, taking its words and the `popped`
// words below them off the stack; else on to the instruction's own handler.
#define ENTER_PLAIN_CALL(function, thisPage, words, popped)                                                      \
    do {                                                                                                         \
        const auto back = static_cast<std::int32_t>(ip + kOperandBytes - codeStart);                             \
        if (CFuncPage* local = EnterPlainCall((function), (thisPage), sp - (words), back)) {                     \
            sp -= (popped);                                                                                      \
            ip = codeStart + (function).address;                                                                 \
            CACHE_LOCAL_PAGE(local);                                                                             \
            NEXT();                                                                                              \
        }                                                                                                        \
    } while (0)
#define HEAVY(name, expression)                                                                                  \
    L_##name : CALL(expression);

    MEREL_RELOAD();
    MEREL_DISPATCH();

    // Stack and constants.
L_PUSH: {
    ROOM();
    const std::int32_t value = OPERAND();
    // A constant taken at once by the arithmetic or comparison after it,
    // as the right operand: one dispatch instead of two. With nothing below
    // it the next instruction reports on its own.
    if (!kSingle && sp != base && codeEnd - ip >= kOpcodeBytes) {
        const unsigned follower = ReadOpcode(ip);
        if (follower < kOpcodeLimit && kTakesConstant[follower]) {
            ip += kOpcodeBytes;
            switch (follower) {
            case PLUS: sp[-1] = ops::Plus(sp[-1], value); NEXT();
            case MINUS: sp[-1] = ops::Minus(sp[-1], value); NEXT();
            case MUL: sp[-1] = ops::Mul(sp[-1], value); NEXT();
            case LT: compared = ops::Lt(sp[-1], value); goto compare_tail;
            case GT: compared = ops::Gt(sp[-1], value); goto compare_tail;
            case LTE: compared = ops::Lte(sp[-1], value); goto compare_tail;
            case GTE: compared = ops::Gte(sp[-1], value); goto compare_tail;
            case NOTE: compared = ops::NotEqual(sp[-1], value); goto compare_tail;
            default: compared = ops::Equal(sp[-1], value); goto compare_tail;
            }
        }
    }
    *sp++ = value;
    NEXT();
}
L_F_PUSH:
    ROOM();
    *sp++ = OPERAND();
    NEXT();
L_POP:
    NEED(1);
    --sp;
    NEXT();
L_PUSHGLOBALPAGE: {
    ROOM();
    const std::int32_t page = m_pages.GetGlobalPageNumber();
    VARIABLE_SHORTCUT(page);
    *sp++ = page;
    NEXT();
}
L_PUSHLOCALPAGE: {
    ROOM();
    const std::int32_t page = localNumber;
    VARIABLE_SHORTCUT(page);
    *sp++ = page;
    NEXT();
}
L_PUSHSTRUCTPAGE: {
    ROOM();
    const std::int32_t page = m_structStack.IsEmpty() ? -1 : m_structStack.Top();
    VARIABLE_SHORTCUT(page);
    *sp++ = page;
    NEXT();
}
L_DUP:
    NEED(1);
    ROOM();
    sp[0] = sp[-1];
    ++sp;
    NEXT();
L_DUP_SECOND:
    NEED(2);
    ROOM();
    sp[0] = sp[-2];
    ++sp;
    NEXT();
L_DUP_PAIR:
    NEED(2);
    ROOM();
    sp[0] = sp[-2];
    sp[1] = sp[-1];
    sp += 2;
    NEXT();
L_DUP_UNDER_PAIR: {
    NEED(3);
    ROOM();
    const std::int32_t a = sp[-3];
    const std::int32_t b = sp[-2];
    const std::int32_t c = sp[-1];
    sp[-3] = c;
    sp[-2] = a;
    sp[-1] = b;
    sp[0] = c;
    ++sp;
    NEXT();
}
L_SWAP: {
    NEED(2);
    const std::int32_t top = sp[-1];
    sp[-1] = sp[-2];
    sp[-2] = top;
    NEXT();
}

    // Reading and writing variables.
L_REF: {
    NEED(2);
    const std::int32_t page = sp[-2];
    const std::int32_t index = sp[-1];
    --sp;
    const std::int32_t* slot = lookUpSlot(page, index);
    if (!slot) [[unlikely]]
        CALL(ExecRefFailure(page, index));
    sp[-1] = *slot;
    NEXT();
}
L_REFREF: {
    NEED(2);
    const std::int32_t page = sp[-2];
    const std::int32_t index = sp[-1];
    sp -= 2;
    const std::int32_t* first = lookUpSlot(page, index);
    if (!first) [[unlikely]]
        CALL(ExecRefRefFailure(page, index));
    const std::int32_t* second = lookUpSlot(page, ops::Plus(index, 1));
    if (!second) [[unlikely]]
        CALL(ExecRefRefFailure(page, ops::Plus(index, 1)));
    sp[0] = *first;
    sp[1] = *second;
    sp += 2;
    NEXT();
}
L_ASSIGN: {
    NEED(3);
    const std::int32_t page = sp[-3];
    const std::int32_t index = sp[-2];
    const std::int32_t value = sp[-1];
    sp -= 2;
    sp[-1] = value;
    std::int32_t* slot = lookUpSlot(page, index);
    if (!slot) [[unlikely]]
        CALL(ExecAssignFailure(page, index, value));
    *slot = value;
    // An assignment statement drops its value at once: the POP after it
    // goes in the same dispatch (the value is there for it to take).
    if (!kSingle && codeEnd - ip >= kOpcodeBytes && ReadOpcode(ip) == POP) {
        ip += kOpcodeBytes;
        --sp;
    }
    NEXT();
}
L_R_ASSIGN: {
    NEED(4);
    const std::int32_t page = sp[-4];
    const std::int32_t index = sp[-3];
    const std::int32_t refPage = sp[-2];
    const std::int32_t refIndex = sp[-1];
    sp -= 4;
    if (page != -1) {
        std::int32_t* first = lookUpSlot(page, index);
        if (!first) [[unlikely]]
            CALL(ExecRAssignFailure(page, index));
        *first = refPage;
        std::int32_t* second = lookUpSlot(page, ops::Plus(index, 1));
        if (!second) [[unlikely]]
            CALL(ExecRAssignFailure(page, ops::Plus(index, 1)));
        *second = refIndex;
    }
    sp[0] = refPage;
    sp[1] = refIndex;
    sp += 2;
    NEXT();
}
    STEP(INC, ops::Plus)
    STEP(DEC, ops::Minus)
    INT_COMPOUND(PLUSA, ops::Plus)
    INT_COMPOUND(MINUSA, ops::Minus)
    INT_COMPOUND(MULA, ops::Mul)
    INT_COMPOUND(DIVA, ops::Div)
    INT_COMPOUND(MODA, ops::Mod)
    INT_COMPOUND(ANDA, ops::And)
    INT_COMPOUND(ORA, ops::Or)
    INT_COMPOUND(XORA, ops::Xor)
    INT_COMPOUND(LSHIFTA, ops::LShift)
    INT_COMPOUND(RSHIFTA, ops::RShift)
    INT_COMPOUND(F_ASSIGN, ops::Second)
    FLOAT_COMPOUND(F_PLUSA, ops::FPlus)
    FLOAT_COMPOUND(F_MINUSA, ops::FMinus)
    FLOAT_COMPOUND(F_MULA, ops::FMul)
    FLOAT_COMPOUND(F_DIVA, ops::FDiv)

    // Arithmetic and comparison.
    INT_UNARY(NEG, ops::Neg)
    INT_UNARY(NOT, ops::Not)
    INT_UNARY(BITNOT, ops::BitNot)
    INT_UNARY(INT_TO_BOOL, ops::IntToBool)
    INT_UNARY(F_NEG, ops::FNeg)
    INT_BINARY(PLUS, ops::Plus)
    INT_BINARY(MINUS, ops::Minus)
    INT_BINARY(MUL, ops::Mul)
    INT_BINARY(DIV, ops::Div)
    INT_BINARY(MOD, ops::Mod)
    INT_BINARY(AND, ops::And)
    INT_BINARY(OR, ops::Or)
    INT_BINARY(XOR, ops::Xor)
    INT_BINARY(LSHIFT, ops::LShift)
    INT_BINARY(RSHIFT, ops::RShift)
    INT_COMPARE(LT, ops::Lt)
    INT_COMPARE(GT, ops::Gt)
    INT_COMPARE(LTE, ops::Lte)
    INT_COMPARE(GTE, ops::Gte)
    INT_COMPARE(NOTE, ops::NotEqual)
    INT_COMPARE(EQUALE, ops::Equal)
    FLOAT_BINARY(F_PLUS, ops::FPlus)
    FLOAT_BINARY(F_MINUS, ops::FMinus)
    FLOAT_BINARY(F_MUL, ops::FMul)
    FLOAT_BINARY(F_DIV, ops::FDiv)
    FLOAT_COMPARE(F_LT, ops::FLt)
    FLOAT_COMPARE(F_GT, ops::FGt)
    FLOAT_COMPARE(F_LTE, ops::FLte)
    FLOAT_COMPARE(F_GTE, ops::FGte)
    FLOAT_COMPARE(F_NOTE, ops::FNotEqual)
    FLOAT_COMPARE(F_EQUALE, ops::FEqual)
L_FLOAT_TO_INT:
    NEED(1);
    sp[-1] = ops::FloatToInt(ops::AsFloat(sp[-1]));
    NEXT();
L_INT_TO_FLOAT:
    NEED(1);
    sp[-1] = ops::FromFloat(ops::IntToFloat(sp[-1]));
    NEXT();
L_R_EQUALE:
L_R_NOTE: {
    NEED(4);
    const bool equal = sp[-4] == sp[-2] && (sp[-4] == -1 || sp[-3] == sp[-1]);
    sp -= 3;
    sp[-1] = (opcode == R_EQUALE) == equal;
    NEXT();
}

    // Jumps.
L_JUMP: {
    const std::int32_t target = OPERAND();
    if (static_cast<std::uint32_t>(target) >= codeSize) [[unlikely]]
        CALL(CheckedJump(target, "JUMP"));
    ip = codeStart + target;
    NEXT();
}
L_JUMP_IF_ZERO:
L_JUMP_IF_NONZERO: {
    const std::int32_t target = OPERAND();
    NEED(1);
    const std::int32_t value = *--sp;
    if ((value == 0) == (opcode == JUMP_IF_ZERO)) {
        if (static_cast<std::uint32_t>(target) >= codeSize) [[unlikely]]
            CALL(CheckedJump(target, NameOf(opcode)));
        ip = codeStart + target;
    }
    NEXT();
}

    // Calls and returns: the common ones here, the others as members.
L_CALLFUNC: {
    const std::vector<SFunction>& functions = m_program.Functions();
    const auto number = static_cast<std::uint32_t>(ReadWord(ip));
    if (number < functions.size()) {
        const SFunction& function = functions[number];
        const std::int32_t count = function.argumentCount;
        if (count >= 0 && count <= kMaxArgumentWords && count <= sp - base)
            ENTER_PLAIN_CALL(function, -1, count, count);
    }
    CALL(ExecCallFunc());
}
L_RETURN: {
    bool nestedRunEnded = false;
    const std::int32_t address = LeavePlainCall(nestedRunEnded);
    if (address < 0)
        CALL(ExecReturn());
    // The page left may come back under its number as another's.
    cachedPage = -1;
    localNumber = m_localStack.Top();
    if (m_localPage)
        CACHE_LOCAL_PAGE(m_localPage);
    ip = codeStart + address;
    if (nestedRunEnded)
        CALL(true);
    NEXT();
}

L_CALLMETHOD: {
    // [object, function, arguments...]
    const std::int32_t count = ReadWord(ip);
    if (count >= 0 && count <= kMaxArgumentWords && count + 2 <= sp - base) {
        const std::vector<SFunction>& functions = m_program.Functions();
        const auto number = static_cast<std::uint32_t>(sp[-count - 1]);
        const std::int32_t thisPage = sp[-count - 2];
        if (number < functions.size() && functions[number].argumentCount == count && thisPage != -1)
            ENTER_PLAIN_CALL(functions[number], thisPage, count, count + 2);
    }
    CALL(ExecCallMethod());
}

    // Everything that leaves the loop's registers.
    HEAVY(FUNC_MARK, ExecMark(opcode))
    HEAVY(FUNC_END_MARK, ExecMark(opcode))
    HEAVY(CODE_END_MARK, ExecMark(opcode))
L_CALLHLL: {
    // A one-float "Math" function runs on the top word in place; every
    // other library call, and any call while a profile runs, goes through
    // the library's entry.
    const auto library = static_cast<std::uint32_t>(ReadWord(ip));
    const auto function = static_cast<std::uint32_t>(ReadWord(ip + kOperandBytes));
    if (!kSingle && library < m_floatCalls.size() && function < m_floatCalls[library].size() && sp != base &&
        !m_profiler.IsOn()) {
        if (const MathFloatFunction compute = m_floatCalls[library][function]) {
            sp[-1] = ops::FromFloat(compute(ops::AsFloat(sp[-1])));
            ip += 3 * kOperandBytes;
            NEXT();
        }
    }
    CALL(ExecCallHll(loop));
}
    HEAVY(PUSHPARENTPAGE, ExecPushParentPage())
    HEAVY(SR_ASSIGN, ExecStructAssign())
    HEAVY(A_ASSIGN, ExecArrayAssign())
    HEAVY(OBJSWAP, ExecObjSwap())
    HEAVY(SP_INC, ExecSpInc())
    HEAVY(PAGE_COPY, ExecPageCopy())
    HEAVY(DeletePage, ExecDeletePage())
    HEAVY(S_PUSH, ExecSPush())
    HEAVY(S_ADD, ExecSAdd())
    HEAVY(S_ASSIGN, ExecSAssign())
    HEAVY(S_PLUSA2, ExecSPlusA2())
    HEAVY(S_MOD, ExecSMod())
    HEAVY(C_REF, ExecCRef())
    HEAVY(C_ASSIGN, ExecCAssign())
L_S_EQUALE:
L_S_NOTE:
L_S_LT:
L_S_GT:
L_S_LTE:
L_S_GTE:
    CALL(ExecSCompare(static_cast<int>(opcode)));
    HEAVY(CMD_SWITCH, ExecSwitch())
    HEAVY(STRSWITCH, ExecStrSwitch())
    HEAVY(MSG_CALL, ExecMsgCall())
    HEAVY(ASSERT, ExecAssert())
    HEAVY(NEW, ExecNew())
    HEAVY(AS, ExecAs())
L_DG_CALLBEGIN: {
    // A delegate type of words only: [page, arguments...] becomes
    // [arguments..., page, first value] here; anything else, and every
    // report, is left to the member.
    const auto number = static_cast<std::uint32_t>(ReadWord(ip));
    const std::vector<SFunction>& types = m_program.Delegates();
    if (!kSingle && number < types.size() && types[number].plainValues && sp < limit) {
        const std::int32_t count = types[number].argumentCount;
        if (count < sp - base) {
            if (CDelegatePage* delegate = m_pages.GetDelegatePage(sp[-count - 1])) {
                const std::int32_t page = sp[-count - 1];
                delegate->BeginCall();
                for (std::int32_t* at = sp - count - 1; at < sp - 1; ++at)
                    at[0] = at[1];
                sp[-1] = page;
                if (types[number].returnType.GetTypeCode() != typecode::Slot)
                    *sp++ = 0;
                ip += kOperandBytes;
                NEXT();
            }
        }
    }
    CALL(ExecDgCallBegin());
}
L_DG_CALL: {
    // The same types: [arguments..., page, value] goes into the next entry
    // that a plain call can take (the value dropped, the callee leaves its
    // own), or after the last one becomes [value] at the end address.
    const auto number = static_cast<std::uint32_t>(ReadWord(ip));
    const std::vector<SFunction>& types = m_program.Delegates();
    if (!kSingle && number < types.size() && types[number].plainValues) {
        const std::int32_t count = types[number].argumentCount;
        const int valueWords = types[number].returnType.GetTypeCode() != typecode::Slot ? 1 : 0;
        if (count + valueWords < sp - base) {
            std::int32_t* const top = sp - valueWords;
            CDelegatePage* delegate = m_pages.GetDelegatePage(top[-1]);
            CDelegatePage::SEntry entry{};
            const std::vector<SFunction>& functions = m_program.Functions();
            if (!delegate) {
                // The member reports it.
            } else if (!delegate->PeekCall(entry)) {
                const std::int32_t end = ReadWord(ip + kOperandBytes);
                if (static_cast<std::uint32_t>(end) < codeSize) {
                    std::int32_t* const to = top - 1 - count;
                    for (int i = 0; i < valueWords; ++i)
                        to[i] = top[i];
                    sp = to + valueWords;
                    ip = codeStart + end;
                    NEXT();
                }
            } else if (entry.function > 0 && static_cast<std::uint32_t>(entry.function) < functions.size() &&
                       functions[static_cast<std::size_t>(entry.function)].argumentCount == count) {
                const SFunction& callee = functions[static_cast<std::size_t>(entry.function)];
                const auto back = static_cast<std::int32_t>(ip + 2 * kOperandBytes - codeStart);
                if (CFuncPage* local = EnterPlainCall(callee, entry.object, top - 1 - count, back)) {
                    delegate->SkipCall();
                    sp = top;
                    ip = codeStart + callee.address;
                    CACHE_LOCAL_PAGE(local);
                    NEXT();
                }
            }
        }
    }
    CALL(ExecDgCall());
}
    HEAVY(DG_NEW, ExecDgNew())
    HEAVY(DG_NEW_FROM_METHOD, ExecDgNewFromMethod())
    HEAVY(DG_STR_TO_METHOD, ExecDgStrToMethod())
L_DG_ASSIGN:
L_DG_PLUSA:
L_DG_MINUSA:
    CALL(ExecDgCombine(opcode));
L_UNKNOWN:
    CALL(ExecUnknown(static_cast<int>(opcode)));

    // The end of every integer comparison: the result replaces the two
    // operands, or decides the conditional jump that follows.
compare_tail:
    if (!kSingle && codeEnd - ip >= kOpcodeBytes + kOperandBytes) {
        const unsigned follower = ReadOpcode(ip);
        const std::int32_t target = ReadWord(ip + kOpcodeBytes);
        if ((follower == JUMP_IF_ZERO || follower == JUMP_IF_NONZERO) &&
            static_cast<std::uint32_t>(target) < codeSize) {
            --sp;
            ip = (compared == 0) == (follower == JUMP_IF_ZERO) ? codeStart + target
                                                               : ip + kOpcodeBytes + kOperandBytes;
            NEXT();
        }
    }
    sp[-1] = compared;
    NEXT();

    // Slow paths shared by the handlers.
near_end: {
    // Fewer bytes than the longest instruction remain: check this one.
    const auto left = codeEnd - ip;
    if (left < kOpcodeBytes)
        CALL(ExecFetchFailure(ip));
    opcode = ReadOpcode(ip);
    const SInstruction* instruction = FindInstruction(static_cast<int>(opcode));
    if (instruction && left < instruction->Size())
        CALL(ExecFetchFailure(ip));
    ip += kOpcodeBytes;
    goto* kDispatch[opcode < kOpcodeLimit ? opcode : kOpcodeLimit];
}
underflow:
    CALL(ReportUnderflow(NameOf(opcode)));
grow:
    MEREL_SYNC();
    if (!GrowStack(NameOf(opcode)))
        CALL(false);
    MEREL_RELOAD();
    goto* kDispatch[opcode < kOpcodeLimit ? opcode : kOpcodeLimit];
leave:
    // The loop ends after an instruction that has completed: a debugger
    // that came in meanwhile still hears of it.
    MEREL_SYNC();
    if (!m_fast && !m_pumpReached)
        AfterInstruction();
    return;
done:
    MEREL_SYNC();
    return;

#undef HEAVY
#undef ENTER_PLAIN_CALL
#undef CACHE_LOCAL_PAGE
#undef VARIABLE_SHORTCUT
#undef FLOAT_COMPOUND
#undef STEP
#undef SLOT_UPDATE
#undef INT_COMPOUND
#undef FLOAT_COMPARE
#undef FLOAT_BINARY
#undef INT_BINARY
#undef INT_COMPARE
#undef INT_UNARY
#undef OPERAND
#undef ROOM
#undef NEED
#undef CALL
#undef NEXT
#undef MEREL_DISPATCH
#undef MEREL_RELOAD
#undef MEREL_SYNC
}

template void CJaffaVM::Interpret<false>(ELoop loop);
template void CJaffaVM::Interpret<true>(ELoop loop);

} // namespace tarnvm
