#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The instruction set of the script machine: one table shared by the
// interpreter, the assembler and the disassembler, so that a name, an opcode
// and an operand layout can never disagree between them.
//
// Encoding: a 16-bit little-endian opcode followed by its operands, each a
// 32-bit little-endian word; an instruction occupies 2 + 4 x operands bytes.
namespace tarnvm {

// What an operand word means. The machine only sees words; the kinds let the
// tools print and resolve names (a label for an address, a function by name).
enum class EOperand : std::uint8_t {
    Int,             // a plain integer
    Float,           // the bit pattern of a 32-bit float
    String,          // a number in the string table
    Message,         // a number in the message table
    Function,        // a function number
    Address,         // a byte offset from the start of the code buffer
    Switch,          // a switch number
    Library,         // a library number
    LibraryFunction, // a function number within the preceding library
    TypeCode,        // a script type code
    Struct,          // a struct number
    Delegate,        // a delegate type number
};

enum EOpcode : std::uint16_t {
    PUSH = 0, POP = 1, REF = 2, REFREF = 3, PUSHGLOBALPAGE = 4, PUSHLOCALPAGE = 5,
    NEG = 6, NOT = 7, BITNOT = 8, PLUS = 9, MINUS = 10, MUL = 11, DIV = 12, MOD = 13,
    AND = 14, OR = 15, XOR = 16, LSHIFT = 17, RSHIFT = 18, LT = 19, GT = 20, LTE = 21,
    GTE = 22, NOTE = 23, EQUALE = 24, ASSIGN = 25, PLUSA = 26, MINUSA = 27, MULA = 28,
    DIVA = 29, MODA = 30, ANDA = 31, ORA = 32, XORA = 33, LSHIFTA = 34, RSHIFTA = 35,
    F_ASSIGN = 36, F_PLUSA = 37, F_MINUSA = 38, F_MULA = 39, F_DIVA = 40, DUP_PAIR = 41,
    DUP_UNDER_PAIR = 42, JUMP = 44, JUMP_IF_ZERO = 45, JUMP_IF_NONZERO = 46, RETURN = 47,
    CALLFUNC = 48, INC = 49, DEC = 50, FLOAT_TO_INT = 51, INT_TO_FLOAT = 52, F_NEG = 53,
    F_PLUS = 54, F_MINUS = 55, F_MUL = 56, F_DIV = 57, F_LT = 58, F_GT = 59, F_LTE = 60,
    F_GTE = 61, F_NOTE = 62, F_EQUALE = 63, F_PUSH = 64, S_PUSH = 65, S_ADD = 67,
    S_ASSIGN = 68, S_NOTE = 72, S_EQUALE = 73, SR_ASSIGN = 78, C_REF = 87, C_ASSIGN = 88,
    MSG_CALL = 89, CALLHLL = 90, PUSHSTRUCTPAGE = 91, CALLMETHOD = 92, CMD_SWITCH = 95,
    STRSWITCH = 96, FUNC_MARK = 97, CODE_END_MARK = 98, SWAP = 102, R_ASSIGN = 109,
    ASSERT = 111, S_LT = 112, S_GT = 113, S_LTE = 114, S_GTE = 115, NEW = 118,
    DeletePage = 119, PAGE_COPY = 121, DUP = 122, DUP_SECOND = 123, SP_INC = 124,
    FUNC_END_MARK = 126, R_EQUALE = 127, R_NOTE = 128, INT_TO_BOOL = 141, S_MOD = 148,
    S_PLUSA2 = 149, OBJSWAP = 150, DG_CALL = 244, DG_ASSIGN = 250, DG_PLUSA = 251,
    DG_NEW_FROM_METHOD = 253, DG_MINUSA = 254, DG_CALLBEGIN = 255, DG_NEW = 256,
    DG_STR_TO_METHOD = 257, PUSHPARENTPAGE = 259, A_ASSIGN = 260, AS = 261,
};

// Opcodes run from 0 to kOpcodeLimit - 1; numbers in between that the table
// does not name are undefined, as is everything at or above the limit.
inline constexpr int kOpcodeLimit = 262;
inline constexpr int kMaxOperands = 3;
inline constexpr int kOpcodeBytes = 2;
inline constexpr int kOperandBytes = 4;

struct SInstruction {
    std::string_view name;
    std::uint16_t opcode;
    std::uint8_t operandCount;
    std::array<EOperand, kMaxOperands> operands;

    constexpr int Size() const { return kOpcodeBytes + kOperandBytes * operandCount; }
};

namespace detail {
using K = EOperand;
constexpr SInstruction Op(std::string_view name, std::uint16_t opcode)
{
    return {name, opcode, 0, {K::Int, K::Int, K::Int}};
}
constexpr SInstruction Op(std::string_view name, std::uint16_t opcode, K a)
{
    return {name, opcode, 1, {a, K::Int, K::Int}};
}
constexpr SInstruction Op(std::string_view name, std::uint16_t opcode, K a, K b)
{
    return {name, opcode, 2, {a, b, K::Int}};
}
constexpr SInstruction Op(std::string_view name, std::uint16_t opcode, K a, K b, K c)
{
    return {name, opcode, 3, {a, b, c}};
}
} // namespace detail

inline constexpr SInstruction kInstructions[] = {
    detail::Op("PUSH", PUSH, EOperand::Int),
    detail::Op("POP", POP),
    detail::Op("REF", REF),
    detail::Op("REFREF", REFREF),
    detail::Op("PUSHGLOBALPAGE", PUSHGLOBALPAGE),
    detail::Op("PUSHLOCALPAGE", PUSHLOCALPAGE),
    detail::Op("NEG", NEG),
    detail::Op("NOT", NOT),
    detail::Op("BITNOT", BITNOT),
    detail::Op("PLUS", PLUS),
    detail::Op("MINUS", MINUS),
    detail::Op("MUL", MUL),
    detail::Op("DIV", DIV),
    detail::Op("MOD", MOD),
    detail::Op("AND", AND),
    detail::Op("OR", OR),
    detail::Op("XOR", XOR),
    detail::Op("LSHIFT", LSHIFT),
    detail::Op("RSHIFT", RSHIFT),
    detail::Op("LT", LT),
    detail::Op("GT", GT),
    detail::Op("LTE", LTE),
    detail::Op("GTE", GTE),
    detail::Op("NOTE", NOTE),
    detail::Op("EQUALE", EQUALE),
    detail::Op("ASSIGN", ASSIGN),
    detail::Op("PLUSA", PLUSA),
    detail::Op("MINUSA", MINUSA),
    detail::Op("MULA", MULA),
    detail::Op("DIVA", DIVA),
    detail::Op("MODA", MODA),
    detail::Op("ANDA", ANDA),
    detail::Op("ORA", ORA),
    detail::Op("XORA", XORA),
    detail::Op("LSHIFTA", LSHIFTA),
    detail::Op("RSHIFTA", RSHIFTA),
    detail::Op("F_ASSIGN", F_ASSIGN),
    detail::Op("F_PLUSA", F_PLUSA),
    detail::Op("F_MINUSA", F_MINUSA),
    detail::Op("F_MULA", F_MULA),
    detail::Op("F_DIVA", F_DIVA),
    detail::Op("DUP_PAIR", DUP_PAIR),
    detail::Op("DUP_UNDER_PAIR", DUP_UNDER_PAIR),
    detail::Op("JUMP", JUMP, EOperand::Address),
    detail::Op("JUMP_IF_ZERO", JUMP_IF_ZERO, EOperand::Address),
    detail::Op("JUMP_IF_NONZERO", JUMP_IF_NONZERO, EOperand::Address),
    detail::Op("RETURN", RETURN),
    detail::Op("CALLFUNC", CALLFUNC, EOperand::Function),
    detail::Op("INC", INC),
    detail::Op("DEC", DEC),
    detail::Op("FLOAT_TO_INT", FLOAT_TO_INT),
    detail::Op("INT_TO_FLOAT", INT_TO_FLOAT),
    detail::Op("F_NEG", F_NEG),
    detail::Op("F_PLUS", F_PLUS),
    detail::Op("F_MINUS", F_MINUS),
    detail::Op("F_MUL", F_MUL),
    detail::Op("F_DIV", F_DIV),
    detail::Op("F_LT", F_LT),
    detail::Op("F_GT", F_GT),
    detail::Op("F_LTE", F_LTE),
    detail::Op("F_GTE", F_GTE),
    detail::Op("F_NOTE", F_NOTE),
    detail::Op("F_EQUALE", F_EQUALE),
    detail::Op("F_PUSH", F_PUSH, EOperand::Float),
    detail::Op("S_PUSH", S_PUSH, EOperand::String),
    detail::Op("S_ADD", S_ADD),
    detail::Op("S_ASSIGN", S_ASSIGN),
    detail::Op("S_NOTE", S_NOTE),
    detail::Op("S_EQUALE", S_EQUALE),
    detail::Op("SR_ASSIGN", SR_ASSIGN),
    detail::Op("C_REF", C_REF),
    detail::Op("C_ASSIGN", C_ASSIGN),
    detail::Op("MSG_CALL", MSG_CALL, EOperand::Message),
    detail::Op("CALLHLL", CALLHLL, EOperand::Library, EOperand::LibraryFunction, EOperand::TypeCode),
    detail::Op("PUSHSTRUCTPAGE", PUSHSTRUCTPAGE),
    detail::Op("CALLMETHOD", CALLMETHOD, EOperand::Int),
    detail::Op("CMD_SWITCH", CMD_SWITCH, EOperand::Switch),
    detail::Op("STRSWITCH", STRSWITCH, EOperand::Switch),
    detail::Op("FUNC_MARK", FUNC_MARK, EOperand::Function),
    detail::Op("CODE_END_MARK", CODE_END_MARK),
    detail::Op("SWAP", SWAP),
    detail::Op("R_ASSIGN", R_ASSIGN),
    detail::Op("ASSERT", ASSERT),
    detail::Op("S_LT", S_LT),
    detail::Op("S_GT", S_GT),
    detail::Op("S_LTE", S_LTE),
    detail::Op("S_GTE", S_GTE),
    detail::Op("NEW", NEW, EOperand::Struct, EOperand::Function),
    detail::Op("DeletePage", DeletePage),
    detail::Op("PAGE_COPY", PAGE_COPY),
    detail::Op("DUP", DUP),
    detail::Op("DUP_SECOND", DUP_SECOND),
    detail::Op("SP_INC", SP_INC),
    detail::Op("FUNC_END_MARK", FUNC_END_MARK, EOperand::Function),
    detail::Op("R_EQUALE", R_EQUALE),
    detail::Op("R_NOTE", R_NOTE),
    detail::Op("INT_TO_BOOL", INT_TO_BOOL),
    detail::Op("S_MOD", S_MOD, EOperand::Int),
    detail::Op("S_PLUSA2", S_PLUSA2),
    detail::Op("OBJSWAP", OBJSWAP, EOperand::TypeCode),
    detail::Op("DG_CALL", DG_CALL, EOperand::Delegate, EOperand::Address),
    detail::Op("DG_ASSIGN", DG_ASSIGN),
    detail::Op("DG_PLUSA", DG_PLUSA),
    detail::Op("DG_NEW_FROM_METHOD", DG_NEW_FROM_METHOD),
    detail::Op("DG_MINUSA", DG_MINUSA),
    detail::Op("DG_CALLBEGIN", DG_CALLBEGIN, EOperand::Delegate),
    detail::Op("DG_NEW", DG_NEW),
    detail::Op("DG_STR_TO_METHOD", DG_STR_TO_METHOD, EOperand::Delegate),
    detail::Op("PUSHPARENTPAGE", PUSHPARENTPAGE),
    detail::Op("A_ASSIGN", A_ASSIGN),
    detail::Op("AS", AS, EOperand::Struct),
};

inline constexpr int kInstructionCount = static_cast<int>(std::size(kInstructions));

namespace detail {
// Opcode -> position in kInstructions, -1 for undefined numbers.
constexpr std::array<std::int16_t, kOpcodeLimit> MakeOpcodeIndex()
{
    std::array<std::int16_t, kOpcodeLimit> index{};
    for (auto& entry : index)
        entry = -1;
    for (int i = 0; i < kInstructionCount; ++i)
        index[kInstructions[i].opcode] = static_cast<std::int16_t>(i);
    return index;
}
inline constexpr auto kOpcodeIndex = MakeOpcodeIndex();
} // namespace detail

// The instruction with this opcode, or null when the number is undefined.
constexpr const SInstruction* FindInstruction(int opcode)
{
    if (opcode < 0 || opcode >= kOpcodeLimit || detail::kOpcodeIndex[opcode] < 0)
        return nullptr;
    return &kInstructions[detail::kOpcodeIndex[opcode]];
}

// The instruction with this mnemonic (compared exactly), or null.
constexpr const SInstruction* FindInstruction(std::string_view name)
{
    for (const auto& instruction : kInstructions) {
        if (instruction.name == name)
            return &instruction;
    }
    return nullptr;
}

static_assert(kInstructionCount == 111, "the machine defines 111 instructions");
static_assert(detail::kOpcodeIndex[43] < 0 && detail::kOpcodeIndex[261] >= 0);

} // namespace tarnvm
