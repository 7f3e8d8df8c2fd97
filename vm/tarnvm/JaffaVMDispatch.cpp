#include "vm/tarnvm/JaffaVM.h"

#include "vm/tarnvm/DispatchTable.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/JaffaVMPlainCalls.h"
#include "vm/tarnvm/Operators.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The dispatch loop. It is written once and instantiated twice: back to back
// (computed goto from each handler straight to the next one, found in the
// dispatch table made when the program was loaded, which also runs common
// sequences of instructions in one step) and one instruction at a time for
// the debugger and the polling state (decoding each opcode as it comes).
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

constexpr int kPushBytes = kOpcodeBytes + kOperandBytes;
// Places in a variable's run, from its start: the page, "PUSH index", REF
// (INC, DEC), then "PUSH c" (or JUMP), an operator and a conditional jump.
constexpr int kIndexWord = 2 * kOpcodeBytes;
constexpr int kVariableEnd = kOpcodeBytes + kPushBytes;
constexpr int kStepEnd = kVariableEnd + kOpcodeBytes;
constexpr int kFollowerWord = kStepEnd + kOpcodeBytes;
constexpr int kOperatorEnd = kStepEnd + kPushBytes + kOpcodeBytes;
constexpr int kBranchWord = kOperatorEnd + kOpcodeBytes;
constexpr int kBranchEnd = kOperatorEnd + kPushBytes;
// The end of "PUSH c" and its operator.
constexpr int kConstantEnd = kPushBytes + kOpcodeBytes;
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

template <bool kSingle, bool kTraced>
void CJaffaVM::Interpret(ELoop loop, CFuncPage* entered)
{
#define MEREL_LABEL_ADDRESS(name) &&L_##name,
    static const void* const kLabels[] = {MEREL_HANDLERS(MEREL_LABEL_ADDRESS) &&L_UNKNOWN};
    // By the dispatch table's entry numbers.
    static const void* const kEntries[] = {MEREL_HANDLERS(MEREL_LABEL_ADDRESS) &&general,
                                           MEREL_FUSED_ENTRIES(MEREL_LABEL_ADDRESS) &&trap};
#undef MEREL_LABEL_ADDRESS
    static_assert(std::size(kLabels) == kUnknownHandler + 1);
    static_assert(std::size(kEntries) == CDispatchTable::kEntryCount);
    static const DispatchTable kDispatch = Flatten(kLabels);

    const std::uint8_t* const codeStart = m_codeStart;
    const std::uint8_t* const codeEnd = m_codeEnd;
    const std::uint8_t* const safeEnd = m_safeEnd;
    const auto codeSize = static_cast<std::uint32_t>(codeEnd - codeStart);
    // The table's entry of the code byte at `at` is at `entryBias + at`.
    const std::uintptr_t entryBias =
        reinterpret_cast<std::uintptr_t>(kTraced ? m_tracedTable.Entries() : m_dispatchTable.Entries()) -
        reinterpret_cast<std::uintptr_t>(codeStart);
    // A traced run pumps the debugger's link this often: a pause request
    // waits for at most this many steps (each an instruction or a run of
    // up to six) and the one running when it came.
    constexpr int kDispatchesPerPump = 1 << 14;
    [[maybe_unused]] int untilPump = kDispatchesPerPump;
    const bool nestedLoop = loop == ELoop::Nested;

    // The instruction running starts at `at`; `ip` is past what it has read.
    const std::uint8_t* at = nullptr;
    const std::uint8_t* ip;
    int* base;
    int* sp;
    int* limit;

    // The variable-list page used last: simple instructions cannot free or
    // resize pages, so it stays valid until the next member call.
    std::int32_t cachedPage;
    // The current call's local page number, as PUSHLOCALPAGE pushes it;
    // only member calls and the plain calls and returns change it.
    std::int32_t localNumber;
    std::int32_t* cachedSlots;
    std::uint32_t cachedCount;
    // The program's functions and delegate types and how each declared
    // library function is called, indexed without a vector's size division
    // and read where the calls are made.
    const SLoopTables& tables = m_loopTables;

    // The variables of the current call, of the globals and of the current
    // object, for the runs of instructions on them: each looked up once
    // after every member call (and the current call's and object's after
    // a change of frame), then used without a page number compared. A
    // count of 0 means not looked up yet.
    std::int32_t* localSlots = nullptr;
    std::uint32_t localCount;
    std::int32_t* globalSlots = nullptr;
    std::uint32_t globalCount;
    std::int32_t* structSlots = nullptr;
    std::uint32_t structCount;
    // A looked-up page's slot, never null: said so, the callers' tests for
    // a missing slot fall away wherever one was found.
    const auto slotAt = [](std::int32_t* slots, std::int32_t index) __attribute__((always_inline)) {
        std::int32_t* const slot = slots + index;
        if (!slot)
            __builtin_unreachable();
        return slot;
    };
    const auto slotOf = [&](std::int32_t*& slots, std::uint32_t& count, std::int32_t page,
                            std::int32_t index) -> std::int32_t* {
        if (static_cast<std::uint32_t>(index) < count) [[likely]]
            return slotAt(slots, index);
        CVarListPage* found = m_pages.GetVarListPage(page);
        if (!found)
            return nullptr;
        slots = found->Vars();
        count = static_cast<std::uint32_t>(found->GetVarCount());
        return static_cast<std::uint32_t>(index) < count ? slots + index : nullptr;
    };
    // Any page's variable: the current call's are the most likely.
    const auto lookUpSlot = [&](std::int32_t page, std::int32_t index) -> std::int32_t* {
        if (page == localNumber && static_cast<std::uint32_t>(index) < localCount)
            return slotAt(localSlots, index);
        if (page == cachedPage && static_cast<std::uint32_t>(index) < cachedCount)
            return slotAt(cachedSlots, index);
        CVarListPage* found = m_pages.GetVarListPage(page);
        if (!found)
            return nullptr;
        cachedPage = page;
        cachedSlots = found->Vars();
        cachedCount = static_cast<std::uint32_t>(found->GetVarCount());
        return static_cast<std::uint32_t>(index) < cachedCount ? cachedSlots + index : nullptr;
    };

    // The fresh calls' frames and what the loop knows of them (see
    // SFreshCalls), in memory: only the calls and returns read them, and
    // the registers stay with the instructions that run most. Entry 0 of
    // the frames is the frame under the fresh ones, looked up by the first
    // fresh call after a member call (`seen`; until then there is no room):
    // a run that makes no fresh call, such as most callbacks from native
    // code, looks none of it up.
    SFreshCalls fresh;
    // The current object (-1: none), whose page `fresh.objectPage` is.
    std::int32_t objectNumber;
    const auto framesFromStacks = [&]() __attribute__((always_inline)) {
        fresh.top = fresh.detachedEnd = fresh.end = fresh.frames;
        fresh.seen = false;
        fresh.calledNumber = -1;
        objectNumber = m_structStack.IsEmpty() ? -1 : m_structStack.Top();
    };
    // A fresh call, on the last detached page if there is one, when the
    // records and the stacks have room for its frame (never while a profile
    // runs); null, with nothing done, otherwise (the general path then
    // makes the call).
    const auto enterFresh = [&](const SFunction& function, std::int32_t thisPage, const std::int32_t* words,
                                std::int32_t back) __attribute__((always_inline)) -> CFuncPage* {
        if (fresh.top == fresh.end && (fresh.seen || !SeeFreshFrames(fresh)))
            return nullptr;
        CStructPage* object = nullptr;
        if (thisPage != -1) {
            if (thisPage != fresh.calledNumber) {
                if (!(fresh.calledObject = FreshCallObject(thisPage))) {
                    fresh.calledNumber = -1;
                    return nullptr;
                }
                fresh.calledNumber = thisPage;
            }
            object = fresh.calledObject;
        }
        SFreshFrame& frame = fresh.top[1];
        const bool detached = fresh.detachedEnd != fresh.top;
        CFuncPage* const local = EnterFreshCall(function, thisPage, object, words, back, frame, detached);
        if (!local)
            return nullptr;
        ++fresh.top;
        if (!detached)
            fresh.detachedEnd = fresh.top;
        localNumber = frame.page;
        localSlots = local->Vars();
        localCount = static_cast<std::uint32_t>(local->GetVarCount());
        if (thisPage != -1) {
            frame.outer = fresh.objectPage;
            frame.outerObject = objectNumber;
            fresh.objectPage = frame.object;
            objectNumber = thisPage;
            structSlots = frame.object->Vars();
            structCount = static_cast<std::uint32_t>(frame.object->GetVarCount());
        }
        return local;
    };

    // The entered call's return, as LeavePlainCall would make it: the
    // frame's kind, function and page are as its entry left them, so only
    // its return address, the caller's page and its own page's release are
    // checked; -1, with nothing done, when ExecReturn must make it.
    const auto leaveEntered = [&](bool& nestedRunEnded, std::int32_t& callerPage)
                                  __attribute__((always_inline)) -> std::int32_t {
        const std::int32_t address = m_returnStack.Top();
        CFuncPage* caller;
        if (static_cast<std::uint32_t>(address) >= codeSize ||
            !FindCallerPage(m_localStack.Count() - 2, callerPage, caller) ||
            !m_pages.ReleasePlainLocal(localNumber, *fresh.enteredLocal))
            return -1;
        PopPlainFrame(-1, nullptr, caller);
        nestedRunEnded = true;
        m_nested = false;
        return address;
    };

// Whether this loop runs on after a member call.
#define MEREL_GOES_ON()                                                                                          \
    ((nestedLoop ? NestedRunGoesOn() : m_state == vmstate::Run) && (kTraced ? m_fastTraced : m_fast) &&          \
     !m_pumpReached)
// The fresh frames onto the call stacks and the detached pages given back.
#define MEREL_SETTLE()                                                                                           \
    do {                                                                                                         \
        if (fresh.detachedEnd != fresh.frames)                                                                   \
            SettleFreshFrames(fresh);                                                                            \
    } while (0)
#define MEREL_SYNC()                                                                                             \
    do {                                                                                                         \
        MEREL_SETTLE();                                                                                          \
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
        framesFromStacks();                                                                                      \
        localNumber = m_localStack.IsEmpty() ? -1 : m_localStack.Top();                                          \
        cachedSlots = nullptr;                                                                                   \
        cachedCount = 0;                                                                                         \
        localCount = 0;                                                                                          \
        globalCount = 0;                                                                                         \
        structCount = 0;                                                                                         \
        fresh.enteredLocal = nullptr;                                                                            \
    } while (0)
// The instruction at `ip` by its opcode, checked against the end of the
// code near it.
#define MEREL_DECODE()                                                                                           \
    do {                                                                                                         \
        if (ip >= safeEnd) [[unlikely]]                                                                          \
            goto near_end;                                                                                       \
        at = ip;                                                                                                 \
        ip += kOpcodeBytes;                                                                                      \
        goto* kDispatch[std::min(ReadOpcode(at), static_cast<unsigned>(kOpcodeLimit))];                         \
    } while (0)
// The entry the table has for `ip`, which lies inside the code or at its
// end.
#define MEREL_DISPATCH()                                                                                         \
    do {                                                                                                         \
        at = ip;                                                                                                 \
        ip += kOpcodeBytes;                                                                                      \
        if (kTraced && --untilPump == 0) [[unlikely]]                                                            \
            goto pump;                                                                                           \
        goto* kEntries[*reinterpret_cast<const std::uint8_t*>(entryBias + reinterpret_cast<std::uintptr_t>(at))]; \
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
        if (!MEREL_GOES_ON())                                                                                    \
            goto leave;                                                                                          \
        goto resume;                                                                                             \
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
#define REFERENCE_COMPARE(name, same)                                                                            \
    L_##name : {                                                                                                 \
        NEED(4);                                                                                                 \
        const bool equal = sp[-4] == sp[-2] && (sp[-4] == -1 || sp[-3] == sp[-1]);                               \
        sp -= 3;                                                                                                 \
        sp[-1] = equal == (same);                                                                                \
        NEXT();                                                                                                  \
    }
#define CONDITIONAL_JUMP(name, jumps)                                                                            \
    L_##name : {                                                                                                 \
        const std::int32_t target = OPERAND();                                                                   \
        NEED(1);                                                                                                 \
        const std::int32_t value = *--sp;                                                                        \
        if (jumps) {                                                                                             \
            if (static_cast<std::uint32_t>(target) >= codeSize) [[unlikely]]                                     \
                CALL(CheckedJump(target, #name));                                                                \
            ip = codeStart + target;                                                                             \
        }                                                                                                        \
        NEXT();                                                                                                  \
    }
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
// The page numbers of variables: the current call's, the globals', the
// current object's.
#define PAGE_Local localNumber
#define PAGE_Global m_pages.GetGlobalPageNumber()
#define PAGE_Struct objectNumber
#define SLOT_Local(index) slotOf(localSlots, localCount, PAGE_Local, (index))
#define SLOT_Global(index) slotOf(globalSlots, globalCount, PAGE_Global, (index))
#define SLOT_Struct(index) slotOf(structSlots, structCount, PAGE_Struct, (index))
#define FOR_CONDITIONS(M, arg)                                                                                   \
    M(LT, ops::Lt, arg) M(GT, ops::Gt, arg) M(LTE, ops::Lte, arg) M(GTE, ops::Gte, arg) M(NOTE, ops::NotEqual, arg) \
        M(EQUALE, ops::Equal, arg)
// The runs of instructions the dispatch table found. Each does what its
// instructions would do one by one when that is certain to go through
// without a report or a change of the stack's room; otherwise the first of
// them runs on its own (and the next one finds its own entry).
// A variable's slot, when the run's pushes fit and the slot exists.
#define RUN_SLOT(Src)                                                                                            \
    std::int32_t* const slot = sp + 2 <= limit ? SLOT_##Src(ReadWord(at + kIndexWord)) : nullptr;                \
    if (!slot) [[unlikely]]                                                                                      \
        goto general;
#define VARIABLE_RUN(label, Src, work, next)                                                                     \
    label : {                                                                                                    \
        RUN_SLOT(Src)                                                                                            \
        work;                                                                                                    \
        ip = (next);                                                                                             \
        NEXT();                                                                                                  \
    }
// Ending in a call or return, whose handler follows at once.
#define VARIABLE_RUN_INTO(label, Src, work, end, handler)                                                        \
    label : {                                                                                                    \
        RUN_SLOT(Src)                                                                                            \
        work;                                                                                                    \
        at += (end);                                                                                             \
        ip = at + kOpcodeBytes;                                                                                  \
        goto handler;                                                                                            \
    }
#define REF_BRANCH(cond, op, Src)                                                                                \
    VARIABLE_RUN(L_##Src##RefBranch##cond, Src, const bool taken = op(*slot, ReadWord(at + kFollowerWord)),      \
                 taken ? codeStart + ReadWord(at + kBranchWord) : at + kBranchEnd)
#define VARIABLE_RUNS(Src)                                                                                       \
    L_##Src##Pair : if (sp + 2 > limit) [[unlikely]] goto general;                                               \
    sp[0] = PAGE_##Src;                                                                                          \
    sp[1] = ReadWord(at + kIndexWord);                                                                           \
    sp += 2;                                                                                                     \
    ip = at + kVariableEnd;                                                                                      \
    NEXT();                                                                                                      \
    VARIABLE_RUN(L_##Src##Ref, Src, *sp++ = *slot, at + kStepEnd)                                                \
    VARIABLE_RUN(L_##Src##Inc, Src, *slot = ops::Plus(*slot, 1), at + kStepEnd)                                  \
    VARIABLE_RUN(L_##Src##Dec, Src, *slot = ops::Minus(*slot, 1), at + kStepEnd)                                 \
    VARIABLE_RUN(L_##Src##IncJump, Src, *slot = ops::Plus(*slot, 1), codeStart + ReadWord(at + kFollowerWord))   \
    VARIABLE_RUN(L_##Src##RefPlusConst, Src, *sp++ = ops::Plus(*slot, ReadWord(at + kFollowerWord)),             \
                 at + kOperatorEnd)                                                                              \
    VARIABLE_RUN(L_##Src##RefMinusConst, Src, *sp++ = ops::Minus(*slot, ReadWord(at + kFollowerWord)),           \
                 at + kOperatorEnd)                                                                              \
    VARIABLE_RUN(L_##Src##RefDivConst, Src, *sp++ = ops::Div(*slot, ReadWord(at + kFollowerWord)),              \
                 at + kOperatorEnd)                                                                              \
    VARIABLE_RUN(L_##Src##RefModConst, Src, *sp++ = ops::Mod(*slot, ReadWord(at + kFollowerWord)),              \
                 at + kOperatorEnd)                                                                              \
    VARIABLE_RUN_INTO(L_##Src##RefReturn, Src, *sp++ = *slot, kStepEnd, L_RETURN)                                \
    VARIABLE_RUN_INTO(L_##Src##RefPlusConstCall, Src, *sp++ = ops::Plus(*slot, ReadWord(at + kFollowerWord)),     \
                      kOperatorEnd, L_CALLFUNC)                                                                  \
    VARIABLE_RUN_INTO(L_##Src##RefMinusConstCall, Src, *sp++ = ops::Minus(*slot, ReadWord(at + kFollowerWord)),   \
                      kOperatorEnd, L_CALLFUNC)                                                                  \
    VARIABLE_RUN(L_##Src##RefConst, Src, sp[0] = *slot; sp[1] = ReadWord(at + kFollowerWord); sp += 2,           \
                 at + kStepEnd + kPushBytes)                                                                     \
    VARIABLE_RUN_INTO(L_##Src##RefCallMethod, Src, *sp++ = *slot, kStepEnd, L_CALLMETHOD)                        \
    VARIABLE_RUN_INTO(L_##Src##RefPlusReturn, Src, if (sp == base) [[unlikely]] goto general;                    \
                      sp[-1] = ops::Plus(sp[-1], *slot), kStepEnd + kOpcodeBytes, L_RETURN)                      \
    FOR_CONDITIONS(REF_BRANCH, Src)
// "PUSH c" and the operator that takes it as its right operand, which
// finds its left one on the stack.
#define CONSTANT_RUN(label, result, end)                                                                          \
    label : if (sp == base || sp >= limit) [[unlikely]] goto general;                                            \
    result;                                                                                                      \
    ip = at + (end);                                                                                             \
    NEXT();
#define CONST_COMPARE(cond, op, unused)                                                                          \
    CONSTANT_RUN(L_ConstCompare##cond, sp[-1] = op(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
#define CONST_BRANCH(cond, op, unused)                                                                           \
    L_ConstBranch##cond : if (sp == base || sp >= limit) [[unlikely]] goto general;                             \
    ip = op(*--sp, ReadWord(at + kOpcodeBytes)) ? codeStart + ReadWord(at + kConstantEnd + kOpcodeBytes)          \
                                                : at + kConstantEnd + kPushBytes;                                \
    NEXT();
#define BRANCH(cond, op, unused)                                                                                 \
    L_Branch##cond : if (sp - base < 2) [[unlikely]] goto general;                                               \
    sp -= 2;                                                                                                     \
    ip = op(sp[0], sp[1]) ? codeStart + ReadWord(at + 2 * kOpcodeBytes) : at + kOpcodeBytes + kPushBytes;         \
    NEXT();
#define CACHE_LOCAL_PAGE(number, local)                                                                          \
    do {                                                                                                         \
        localNumber = (number);                                                                                  \
        localSlots = (local)->Vars();                                                                            \
        localCount = static_cast<std::uint32_t>((local)->GetVarCount());                                         \
    } while (0)
// Into a fresh call, taking its words and the `popped` words below them
// off the stack; else on to the instruction's own handler.
#define ENTER_PLAIN_CALL(function, thisPage, words, popped)                                                      \
    do {                                                                                                         \
        const auto back = static_cast<std::int32_t>(ip + kOperandBytes - codeStart);                             \
        if (enterFresh((function), (thisPage), sp - (words), back)) {                                            \
            sp -= (popped);                                                                                      \
            ip = codeStart + (function).address;                                                                 \
            NEXT();                                                                                              \
        }                                                                                                        \
    } while (0)
// Whether the stack holds a plain call's `count` argument words (never more
// than kMaxArgumentWords), counted in bytes so that no pointer leaves it.
#define ARGUMENTS_ON_STACK(count)                                                                                \
    (static_cast<std::uint32_t>(count) <= static_cast<std::uint32_t>(kMaxArgumentWords) &&                      \
     static_cast<std::uintptr_t>(count) * sizeof(std::int32_t) <=                                                \
         reinterpret_cast<std::uintptr_t>(sp) - reinterpret_cast<std::uintptr_t>(base))
#define HEAVY(name, expression)                                                                                  \
    L_##name : CALL(expression);

    MEREL_RELOAD();
    // The call just entered is the current one: its page is at hand.
    if (entered) {
        CACHE_LOCAL_PAGE(localNumber, entered);
        fresh.enteredLocal = entered;
    }
    if (kSingle)
        MEREL_DECODE();
    // The hook has heard of the first instruction already, or the machine
    // stood there for the debugger: no trap there.
    if (kTraced && static_cast<std::uintptr_t>(ip - codeStart) < codeSize)
        MEREL_DECODE();
    goto resume;

    // Stack and constants.
L_PUSH:
    ROOM();
    *sp++ = OPERAND();
    NEXT();
L_F_PUSH:
    ROOM();
    *sp++ = OPERAND();
    NEXT();
L_POP:
    NEED(1);
    --sp;
    NEXT();
L_PUSHGLOBALPAGE:
    ROOM();
    *sp++ = PAGE_Global;
    NEXT();
L_PUSHLOCALPAGE:
    ROOM();
    *sp++ = PAGE_Local;
    NEXT();
L_PUSHSTRUCTPAGE:
    ROOM();
    *sp++ = PAGE_Struct;
    NEXT();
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
    INT_BINARY(LT, ops::Lt)
    INT_BINARY(GT, ops::Gt)
    INT_BINARY(LTE, ops::Lte)
    INT_BINARY(GTE, ops::Gte)
    INT_BINARY(NOTE, ops::NotEqual)
    INT_BINARY(EQUALE, ops::Equal)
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
    REFERENCE_COMPARE(R_EQUALE, true)
    REFERENCE_COMPARE(R_NOTE, false)

    // Jumps.
L_JUMP: {
    const std::int32_t target = OPERAND();
    if (static_cast<std::uint32_t>(target) >= codeSize) [[unlikely]]
        CALL(CheckedJump(target, "JUMP"));
    ip = codeStart + target;
    NEXT();
}
    CONDITIONAL_JUMP(JUMP_IF_ZERO, value == 0)
    CONDITIONAL_JUMP(JUMP_IF_NONZERO, value != 0)

    // Calls and returns: the common ones here, the others as members.
L_CALLFUNC: {
    const auto number = static_cast<std::uint32_t>(ReadWord(ip));
    if (number < tables.functionCount) {
        const SFunction& function = tables.functions[number];
        const std::int32_t count = function.argumentCount;
        if (ARGUMENTS_ON_STACK(count))
            ENTER_PLAIN_CALL(function, -1, count, count);
    }
    CALL(ExecCallFunc());
}
L_RETURN: {
    // The page left may come back under its number as another's, and a
    // method's return gives the object back to the caller's.
    if (fresh.top != fresh.frames) {
        const SFreshFrame& frame = *fresh.top;
        if (!LeaveFreshCall(frame, codeSize)) [[unlikely]]
            CALL(ExecReturn());
        const std::int32_t address = frame.returnAddress;
        --fresh.top;
        // A function's return leaves the object and its slots as they are.
        if (frame.object) {
            fresh.objectPage = frame.outer;
            objectNumber = frame.outerObject;
            structCount = 0;
        }
        cachedPage = -1;
        localNumber = fresh.top->page;
        localCount = 0;
        if (fresh.top->local)
            CACHE_LOCAL_PAGE(fresh.top->page, fresh.top->local);
        ip = codeStart + address;
        NEXT();
    }
    MEREL_SETTLE();
    bool nestedRunEnded = false;
    std::int32_t callerNumber = -1;
    const std::int32_t address = fresh.enteredLocal ? leaveEntered(nestedRunEnded, callerNumber)
                                              : LeavePlainCall(nestedRunEnded, callerNumber, codeSize);
    if (address < 0)
        CALL(ExecReturn());
    ip = codeStart + address;
    // A callback's run ends with its return: the loop leaves at once,
    // without taking up the caller's frames that it would never use (a
    // sort's comparator comes here once a comparison).
    if (nestedRunEnded && !kSingle && !MEREL_GOES_ON())
        goto leave;
    framesFromStacks();
    cachedPage = -1;
    localCount = 0;
    structCount = 0;
    localNumber = callerNumber;
    if (m_localPage)
        CACHE_LOCAL_PAGE(callerNumber, m_localPage);
    if (nestedRunEnded)
        CALL(true);
    NEXT();
}

L_CALLMETHOD: {
    // [object, function, arguments...]: the two words under the arguments
    // count against the most a fresh call takes.
    const auto count = static_cast<std::uint32_t>(ReadWord(ip));
    if (count <= static_cast<std::uint32_t>(kMaxArgumentWords) && ARGUMENTS_ON_STACK(count + 2)) {
        const std::int32_t* const words = sp - count;
        const auto number = static_cast<std::uint32_t>(words[-1]);
        const std::int32_t thisPage = words[-2];
        if (number < tables.functionCount &&
            tables.functions[number].argumentCount == static_cast<std::int32_t>(count) && thisPage != -1)
            ENTER_PLAIN_CALL(tables.functions[number], thisPage, count, count + 2);
    }
    CALL(ExecCallMethod());
}

    // Everything that leaves the loop's registers.
    HEAVY(FUNC_MARK, ExecMark(FUNC_MARK))
    HEAVY(FUNC_END_MARK, ExecMark(FUNC_END_MARK))
    HEAVY(CODE_END_MARK, ExecMark(CODE_END_MARK))
L_CALLHLL: {
    // A one-float "Math" function runs on the top word in place. A function
    // of plain words that its library serves with a word entry is called
    // with the stack's words: the entry leaves the machine's pages and stack
    // alone, so the loop only writes back where it stands (for a report)
    // and afterwards asks whether to go on; with frames of fresh calls
    // still the loop's own, the member settles them first. Every other
    // library call, and any call while a profile runs, goes through the
    // member.
    const auto library = static_cast<std::uint32_t>(ReadWord(ip));
    const auto function = static_cast<std::uint32_t>(ReadWord(ip + kOperandBytes));
    if (!kSingle && library < tables.libraryCount && !m_profiler.IsOn()) {
        const SLibraryCalls range = tables.libraryCallRanges[library];
        if (function < range.count) {
            const SLibraryCall& call = tables.libraryCalls[range.first + function];
            // Word calls first: scripts make them by the thousand a frame.
            if (call.wordCall) {
                // The arguments are on the stack (else the difference wraps
                // round), and the result's word fits below the limit.
                if (fresh.detachedEnd == fresh.frames &&
                    static_cast<std::size_t>(sp - base) - call.words < static_cast<std::size_t>(limit - base)) {
                    sp -= call.words;
                    ip += 3 * kOperandBytes;
                    m_ip = ip;
                    m_stack.Resize(static_cast<unsigned>(sp - base));
                    std::int32_t word;
                    const std::int32_t type = call.wordCall.entry(call.wordCall.bound, sp, word);
                    if (type != typecode::Slot) {
                        // The call's numbers are read again rather than kept
                        // across it.
                        if (!hlltype::IsScalar(type)) [[unlikely]]
                            CALL(ReportLibraryCallFailed(
                                static_cast<std::uint32_t>(ReadWord(ip - 3 * kOperandBytes)),
                                static_cast<std::uint32_t>(ReadWord(ip - 2 * kOperandBytes))));
                        *sp++ = word;
                    }
                    if (!MEREL_GOES_ON()) [[unlikely]]
                        CALL(true);
                    NEXT();
                }
            } else if (call.floatCall) {
                if (sp != base) {
                    sp[-1] = ops::FromFloat(call.floatCall(ops::AsFloat(sp[-1])));
                    ip += 3 * kOperandBytes;
                    NEXT();
                }
            }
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
    HEAVY(S_EQUALE, ExecSCompare(S_EQUALE))
    HEAVY(S_NOTE, ExecSCompare(S_NOTE))
    HEAVY(S_LT, ExecSCompare(S_LT))
    HEAVY(S_GT, ExecSCompare(S_GT))
    HEAVY(S_LTE, ExecSCompare(S_LTE))
    HEAVY(S_GTE, ExecSCompare(S_GTE))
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
    if (!kSingle && number < tables.delegateTypeCount && tables.delegateTypes[number].plainValues && sp < limit) {
        const SFunction& type = tables.delegateTypes[number];
        const std::int32_t count = type.argumentCount;
        if (count < sp - base) {
            if (CDelegatePage* delegate = m_pages.GetDelegatePage(sp[-count - 1])) {
                const std::int32_t page = sp[-count - 1];
                delegate->BeginCall();
                // A few words: a word loop beats the library's move here
                // (the empty asm keeps the compiler from making it one).
                for (std::int32_t* at = sp - count - 1; at < sp - 1; ++at) {
                    at[0] = at[1];
                    asm("" : "+r"(at));
                }
                sp[-1] = page;
                if (type.returnType.GetTypeCode() != typecode::Slot)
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
    if (!kSingle && number < tables.delegateTypeCount && tables.delegateTypes[number].plainValues) {
        const SFunction& type = tables.delegateTypes[number];
        const std::int32_t count = type.argumentCount;
        const int valueWords = type.returnType.GetTypeCode() != typecode::Slot ? 1 : 0;
        if (count + valueWords < sp - base) {
            std::int32_t* const top = sp - valueWords;
            CDelegatePage* delegate = m_pages.GetDelegatePage(top[-1]);
            CDelegatePage::SEntry entry{};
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
            } else if (entry.function > 0 && static_cast<std::uint32_t>(entry.function) < tables.functionCount &&
                       tables.functions[entry.function].argumentCount == count &&
                       tables.functions[entry.function].returnType.GetTypeCode() == type.returnType.GetTypeCode()) {
                // A plain call's arguments are words on both sides; a callee
                // of another value goes to the member, which refuses it.
                const SFunction& callee = tables.functions[entry.function];
                const auto back = static_cast<std::int32_t>(ip + 2 * kOperandBytes - codeStart);
                if (enterFresh(callee, entry.object, top - 1 - count, back)) {
                    delegate->SkipCall();
                    sp = top;
                    ip = codeStart + callee.address;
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
    HEAVY(DG_ASSIGN, ExecDgCombine(DG_ASSIGN))
    HEAVY(DG_PLUSA, ExecDgCombine(DG_PLUSA))
    HEAVY(DG_MINUSA, ExecDgCombine(DG_MINUSA))
L_UNKNOWN:
    CALL(ExecUnknown(static_cast<int>(ReadOpcode(at))));

    // Runs of instructions.
    VARIABLE_RUNS(Local)
    VARIABLE_RUNS(Global)
    VARIABLE_RUNS(Struct)
    CONSTANT_RUN(L_ConstPlus, sp[-1] = ops::Plus(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
    CONSTANT_RUN(L_ConstMinus, sp[-1] = ops::Minus(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
    CONSTANT_RUN(L_ConstMul, sp[-1] = ops::Mul(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
    CONSTANT_RUN(L_ConstDiv, sp[-1] = ops::Div(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
    CONSTANT_RUN(L_ConstMod, sp[-1] = ops::Mod(sp[-1], ReadWord(at + kOpcodeBytes)), kConstantEnd)
    FOR_CONDITIONS(CONST_COMPARE, _)
    FOR_CONDITIONS(CONST_BRANCH, _)
    FOR_CONDITIONS(BRANCH, _)
L_PlusReturn:
    if (sp - base < 2) [[unlikely]]
        goto general;
    sp[-2] = ops::Plus(sp[-2], sp[-1]);
    --sp;
    at += kOpcodeBytes;
    ip = at + kOpcodeBytes;
    goto L_RETURN;
L_AssignPop: {
    // An assignment statement: the value is dropped at once.
    std::int32_t* const slot = sp - base >= 3 ? lookUpSlot(sp[-3], sp[-2]) : nullptr;
    if (!slot) [[unlikely]]
        goto general;
    *slot = sp[-1];
    sp -= 3;
    ip = at + 2 * kOpcodeBytes;
    NEXT();
}

L_ConstCallHll:
    // A library call's last argument, then the call.
    if (sp >= limit) [[unlikely]]
        goto general;
    *sp++ = ReadWord(at + kOpcodeBytes);
    at += kPushBytes;
    ip = at + kOpcodeBytes;
    goto L_CALLHLL;

    // The instruction at `at` on its own, by its opcode.
general:
    ip = at;
    MEREL_DECODE();
    // Back in the loop after a member call, which may have set the
    // instruction pointer anywhere.
resume:
    if (static_cast<std::uintptr_t>(ip - codeStart) > codeSize) [[unlikely]]
        MEREL_DECODE();
    MEREL_DISPATCH();

    // Slow paths shared by the handlers.
near_end: {
    // Fewer bytes than the longest instruction remain: check this one.
    const auto left = codeEnd - ip;
    if (left < kOpcodeBytes)
        CALL(ExecFetchFailure(ip));
    at = ip;
    const unsigned opcode = ReadOpcode(at);
    const SInstruction* instruction = FindInstruction(static_cast<int>(opcode));
    if (instruction && left < instruction->Size())
        CALL(ExecFetchFailure(ip));
    ip += kOpcodeBytes;
    goto* kDispatch[std::min(opcode, static_cast<unsigned>(kOpcodeLimit))];
}
underflow:
    CALL(ReportUnderflow(NameOf(ReadOpcode(at))));
grow:
    MEREL_SYNC();
    if (!GrowStack(NameOf(ReadOpcode(at))))
        CALL(false);
    MEREL_RELOAD();
    goto* kDispatch[std::min(ReadOpcode(at), static_cast<unsigned>(kOpcodeLimit))];
trap:
    // A breakpoint's offset: the hook hears of the instruction before it
    // runs, then it runs on its own, unless the hook held the machine.
    ip = at;
    MEREL_SYNC();
    if (m_trace)
        (void)m_trace->OnStep(GetCodeOffset());
    MEREL_RELOAD();
    if (!MEREL_GOES_ON())
        goto done;
    MEREL_DECODE();
pump:
    untilPump = kDispatchesPerPump;
    ip = at;
    MEREL_SYNC();
    (void)PumpBetweenInstructions();
    MEREL_RELOAD();
    // Held by a pause request: the instruction waits, and the hook hears
    // of nothing (as when the pump came between two instructions).
    if (!MEREL_GOES_ON())
        goto done;
    goto resume;
leave:
    // The loop ends after an instruction that has completed: a debugger
    // that came in meanwhile still hears of it.
    MEREL_SYNC();
    if (!(kTraced ? m_fastTraced : m_fast) && !m_pumpReached)
        AfterInstruction();
    return;
done:
    MEREL_SYNC();
    return;

#undef HEAVY
#undef ARGUMENTS_ON_STACK
#undef ENTER_PLAIN_CALL
#undef CACHE_LOCAL_PAGE
#undef BRANCH
#undef CONST_BRANCH
#undef CONST_COMPARE
#undef CONSTANT_RUN
#undef VARIABLE_RUNS
#undef REF_BRANCH
#undef VARIABLE_RUN
#undef VARIABLE_RUN_INTO
#undef RUN_SLOT
#undef FOR_CONDITIONS
#undef SLOT_Struct
#undef SLOT_Global
#undef SLOT_Local
#undef PAGE_Struct
#undef PAGE_Global
#undef PAGE_Local
#undef CONDITIONAL_JUMP
#undef REFERENCE_COMPARE
#undef FLOAT_COMPOUND
#undef STEP
#undef SLOT_UPDATE
#undef INT_COMPOUND
#undef FLOAT_COMPARE
#undef FLOAT_BINARY
#undef INT_BINARY
#undef INT_UNARY
#undef OPERAND
#undef ROOM
#undef NEED
#undef CALL
#undef NEXT
#undef MEREL_DISPATCH
#undef MEREL_DECODE
#undef MEREL_RELOAD
#undef MEREL_SYNC
#undef MEREL_SETTLE
#undef MEREL_GOES_ON
}

template void CJaffaVM::Interpret<false>(ELoop loop, CFuncPage* entered);
template void CJaffaVM::Interpret<true>(ELoop loop, CFuncPage* entered);
template void CJaffaVM::Interpret<false, true>(ELoop loop, CFuncPage* entered);

} // namespace tarnvm
