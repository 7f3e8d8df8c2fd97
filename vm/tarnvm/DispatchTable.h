#pragma once

#include "vm/tarnvm/Instructions.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The runs of instructions the dispatch loop does in one step when it finds
// them together in the code. A variable is its page (local, global or the
// current object's), "PUSH index" and what follows; a condition names the
// comparison whose result sends the conditional jump to its target (a
// JUMP_IF_ZERO takes the opposite comparison).
#define MEREL_FOR_PAGES(X, what) X(Local##what) X(Global##what) X(Struct##what)
#define MEREL_FOR_CONDITIONS(X, what) X(what##LT) X(what##GT) X(what##LTE) X(what##GTE) X(what##NOTE) X(what##EQUALE)
#define MEREL_FUSED_ENTRIES(X)                                                                                   \
    MEREL_FOR_PAGES(X, Pair)          /* page, PUSH index: both pushed */                                      \
    MEREL_FOR_PAGES(X, Ref)           /* ..., REF */                                                           \
    MEREL_FOR_PAGES(X, Inc)           /* ..., INC */                                                           \
    MEREL_FOR_PAGES(X, Dec)           /* ..., DEC */                                                           \
    MEREL_FOR_PAGES(X, IncJump)       /* ..., INC, JUMP */                                                     \
    MEREL_FOR_PAGES(X, RefReturn)     /* ..., REF, RETURN */                                                   \
    MEREL_FOR_PAGES(X, RefPlusConst)  /* ..., REF, PUSH c, PLUS */                                             \
    MEREL_FOR_PAGES(X, RefMinusConst) /* ..., REF, PUSH c, MINUS */                                            \
    MEREL_FOR_PAGES(X, RefDivConst)   /* ..., REF, PUSH c, DIV */                                              \
    MEREL_FOR_PAGES(X, RefModConst)   /* ..., REF, PUSH c, MOD */                                              \
    MEREL_FOR_PAGES(X, RefPlusConstCall)  /* ..., REF, PUSH c, PLUS, CALLFUNC */                               \
    MEREL_FOR_PAGES(X, RefMinusConstCall) /* ..., REF, PUSH c, MINUS, CALLFUNC */                              \
    MEREL_FOR_PAGES(X, RefCallMethod) /* ..., REF, CALLMETHOD */                                               \
    MEREL_FOR_PAGES(X, RefPlusReturn) /* ..., REF, PLUS, RETURN */                                             \
    MEREL_FOR_PAGES(X, RefConst)      /* ..., REF, PUSH c (no run of its own after it) */                      \
    MEREL_FOR_CONDITIONS(X, LocalRefBranch)  /* ..., REF, PUSH c, compare, conditional jump */                 \
    MEREL_FOR_CONDITIONS(X, GlobalRefBranch)                                                                   \
    MEREL_FOR_CONDITIONS(X, StructRefBranch)                                                                   \
    X(ConstPlus) X(ConstMinus) X(ConstMul) X(ConstDiv) X(ConstMod) /* PUSH c, arithmetic */                    \
    MEREL_FOR_CONDITIONS(X, ConstCompare)     /* PUSH c, compare */                                            \
    MEREL_FOR_CONDITIONS(X, ConstBranch)      /* PUSH c, compare, conditional jump */                          \
    MEREL_FOR_CONDITIONS(X, Branch)           /* compare, conditional jump */                                  \
    X(PlusReturn) X(AssignPop)                                                                                 \
    X(ConstCallHll)                           /* PUSH c or F_PUSH c, CALLHLL */

namespace tarnvm {

// What the dispatch loop runs at each byte offset of the code, worked out
// once when the program is loaded by one pass over its instructions: at an
// instruction's start its own handler, or the handler of a run of
// instructions (above) that starts there; everywhere else, and where an
// instruction would run past the end of the code or its opcode is
// undefined, the general entry, which decodes the instruction at run time.
// Every instruction start has its own entry, so a jump into the middle of a
// run finds the shorter run (or the single instruction) starting there.
// Only what the code itself shows is settled here (jump targets inside the
// code included); what the machine's state decides (a variable's slot, the
// stack's depth) the handlers still check, and hand anything unusual to the
// instructions one at a time. One byte per byte of code.
class CDispatchTable {
public:
#define MEREL_ENTRY_NUMBER(name) k##name,
    // Below kGeneral: the handler of the instruction at that place in the
    // instruction table.
    enum EEntry : std::uint8_t {
        kGeneral = kInstructionCount,
        MEREL_FUSED_ENTRIES(MEREL_ENTRY_NUMBER)
        // Only in a traced table: the debugger's hook is told before the
        // instruction here runs.
        kTrap,
        kEntryCount,
    };
#undef MEREL_ENTRY_NUMBER
    static_assert(kEntryCount <= 256, "an entry is one byte");

    CDispatchTable() { Build({}); }
    void Build(std::span<const std::uint8_t> code);
    // This table as `plain` with a trap at each of the offsets (those
    // outside the code left out), and no run starting before one of them
    // reaching over it: a run stops being one step there, so that the trap
    // sees it. Rebuilt in place, so that a loop holding the entries while
    // the breakpoints change reads the new ones.
    void Trace(const CDispatchTable& plain, std::span<const std::uint8_t> code, std::span<const int> offsets);

    // The entry of each offset, `code.size() + 1` of them: the end of the
    // code has the general entry, which reports it.
    const std::uint8_t* Entries() const { return m_entries.data(); }
    std::size_t Count() const { return m_entries.size(); }

private:
    std::vector<std::uint8_t> m_entries;
};

} // namespace tarnvm
