/*
 * Turns a loaded script image into assembler text, chunk by chunk in the order the file held them.
 * Disassemble loads the file, ComputeLabels settles which code offsets get a label, and PrintChunk
 * then appends one section after another to m_out. The labels must be ready before the first
 * section, because functions, switches and code write their addresses through AddressText. m_file
 * points at a local of Disassemble, so the printers work only during that call. Types, floats and
 * code bytes without a readable form fall back to raw numbers or quoted bytes.
 */
#include "tools/ainasm/Disassembler.h"

#include "platform/ShiftJIS.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/TypeSyntax.h"
#include "vm/tarnvm/AinFormat.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/Instructions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ainasm {

using namespace tarnvm;

namespace {

// Little-endian: the loop starts with the highest byte, so the bytes 78 56 34 12 give 0x12345678.
// Nothing is checked here; callers read operands only after DecodeAt has compared the
// instruction's whole size with the end of the code.
std::int32_t WordAt(std::span<const std::uint8_t> code, std::size_t at)
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | code[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(word);
}

// The instruction at `at`, or null when the bytes there are no whole
// instruction (an undefined opcode, or operands cut off by the end).
const SInstruction* DecodeAt(std::span<const std::uint8_t> code, std::size_t at)
{
    // Two checks are needed: the opcode must fit before it can be read, and the full size is known
    // only once the opcode is.
    if (at + kOpcodeBytes > code.size())
        return nullptr;
    const SInstruction* instruction = FindInstruction(code[at] | code[at + 1] << 8);
    if (!instruction || at + static_cast<std::size_t>(instruction->Size()) > code.size())
        return nullptr;
    return instruction;
}

// Goes through unsigned, so that negative values print as their eight-digit bit pattern: -1
// becomes 0xFFFFFFFF.
std::string Hex(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Assembles a libraries section that holds only the name and compares what the assembler fills in
// with the loaded functions. A name that does not assemble counts as different, which makes the
// caller print the declarations in full.
bool SameDeclarations(const SLibrary& library)
{
    SAinImage catalogue;
    CAssembler assembler;
    if (!assembler.Assemble("libraries { " + QuoteText(library.name) + " }", catalogue))
        return false;
    const auto& expected = catalogue.program.libraries.front().functions;
    // With both end iterators given, std::equal also fails on different lengths. Order matters
    // too, since library functions are called by number.
    return std::equal(expected.begin(), expected.end(), library.functions.begin(), library.functions.end(),
                      [](const SLibraryFunction& a, const SLibraryFunction& b) {
                          return a.name == b.name && a.returnType == b.returnType &&
                                 a.argumentTypes == b.argumentTypes;
                      });
}

} // namespace

std::string QuoteText(std::string_view bytes)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        // A two-byte character is copied whole, before the switch below can see its second byte,
        // which may equal an ASCII character. In 83 5C the trail byte is a backslash's code and
        // would otherwise be doubled, breaking the character.
        if (IsShiftJISLeadByte(c) && i + 1 < bytes.size()) {
            const auto trail = static_cast<std::uint8_t>(bytes[i + 1]);
            // A lead byte without a valid trail byte is handled alone: 81 followed by a space
            // becomes \x81 and then the space. The same happens to a lead byte at the very end.
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
                out.append(bytes.substr(i, 2));
                ++i;
                continue;
            }
        }
        // Each continue goes on with the outer loop, so a byte escaped here never reaches the
        // range test below.
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        // 0xA1 to 0xDF are the single-byte half-width characters of code page 932. What remains,
        // zero bytes included, is written as \x with two digits.
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    out += '"';
    return out;
}

std::string FloatText(float value)
{
    // Infinities, NaNs and negative zero skip the decimal form and are printed as bits; negative
    // zero gives 0x80000000.
    if (std::isfinite(value) && !(value == 0.0f && std::signbit(value))) {
        char text[32];
        // Nine significant digits are enough to tell any two floats apart, so 0.1f prints as
        // 0.100000001.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        std::string result = text;
        // Keeps whole numbers recognisable as floats: 3 becomes 3.0, while 1e+10 already has its
        // exponent and stays.
        if (result.find_first_of(".e") == std::string::npos)
            result += ".0";
        // The text is read back and compared bit for bit; if it does not give the same value, the
        // hexadecimal form is used instead.
        float back = 0.0f;
        if (std::sscanf(result.c_str(), "%f", &back) == 1 && std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value))
            return result;
    }
    return Hex(std::bit_cast<std::int32_t>(value));
}

// On failure text is left alone and Error() holds the reason. On success it is replaced as a
// whole, since the output is built in m_out first.
bool CDisassembler::Disassemble(const std::uint8_t* data, std::size_t size, const std::string& fileName,
                                std::string& text)
{
    CAinFile file;
    CAinLoader loader(file, fileName);
    std::vector<std::uint32_t> order;
    // The loaded image does not tell in which order its chunks stood, so the loader records the
    // tags on the side.
    loader.RecordChunkOrder(&order);
    if (!loader.Load(data, size)) {
        // The loader can fail without leaving a message; callers still get one.
        m_error = loader.Error().empty() ? "a chunk of " + fileName + " is cut short" : loader.Error();
        return false;
    }
    m_file = &file;
    ComputeLabels();
    m_out = "; disassembled from " + QuoteText(fileName) + "\n";
    std::vector<std::uint32_t> printed;
    for (const std::uint32_t tag : order) {
        if (std::find(printed.begin(), printed.end(), tag) != printed.end())
            continue; // the loader kept the last copy; one is enough
        printed.push_back(tag);
        PrintChunk(tag);
    }
    text = std::move(m_out);
    // The image is a local that dies on return, so the pointer must not outlive it.
    m_file = nullptr;
    return true;
}

void CDisassembler::PrintChunk(std::uint32_t tag)
{
    const SAinProgram& program = m_file->Program();
    // The blank line comes before the tag is looked at, so a tag without a case below still adds
    // it.
    m_out += '\n';
    switch (tag) {
    case ainformat::kVersion: m_out += "version " + std::to_string(ainformat::kFormatVersion) + "\n"; break;
    case ainformat::kGameVersion: m_out += "gameversion " + std::to_string(program.gameVersion) + "\n"; break;
    case ainformat::kMain: m_out += "main " + std::to_string(program.mainFunction) + FunctionComment(program.mainFunction) + "\n"; break;
    case ainformat::kCode: PrintCode(); break;
    case ainformat::kFunctions: PrintFunctions(program.functions, false); break;
    case ainformat::kDelegates: PrintFunctions(program.delegates, true); break;
    case ainformat::kStructs: PrintStructs(); break;
    case ainformat::kGlobals: PrintGlobals(); break;
    case ainformat::kLibraries: PrintLibraries(); break;
    case ainformat::kSwitches: PrintSwitches(); break;
    case ainformat::kEnums: PrintTexts("enums", program.enums); break;
    case ainformat::kObjectGroups: PrintTexts("objgroups", program.objectGroups); break;
    case ainformat::kStrings: {
        // GetString gives one entry at a time, so the table is copied into the form PrintTexts
        // takes. Its order must stay, because operands refer to strings by index.
        std::vector<std::string> strings;
        for (int i = 0; i < program.StringCount(); ++i)
            strings.emplace_back(program.GetString(i));
        PrintTexts("strings", strings);
        break;
    }
    case ainformat::kMessages: {
        std::vector<std::string> messages;
        for (int i = 0; i < m_file->GetMessageCount(); ++i)
            messages.push_back(m_file->GetMessage(i));
        PrintTexts("messages", messages);
        break;
    }
    default: break;
    }
}

void CDisassembler::PrintTexts(const char* keyword, const std::vector<std::string>& texts)
{
    m_out += keyword;
    m_out += " {\n";
    // The index goes behind the entry as a comment, for looking up the numbers that the code
    // prints: the third entry ends in "; 2".
    for (std::size_t i = 0; i < texts.size(); ++i)
        m_out += "  " + QuoteText(texts[i]) + ", ; " + std::to_string(i) + "\n";
    m_out += "}\n";
}

// Gives nothing for a number without a function, so callers can append the result unconditionally.
// Quoting also turns a line break in a name into \n, which keeps the comment on its line.
std::string CDisassembler::FunctionComment(std::int32_t number) const
{
    const SFunction* function = m_file->GetFunction(number);
    return function ? " ; " + QuoteText(function->name) : std::string();
}

// Relies on ComputeLabels having run. Offset 120 prints as L120 when it has a label and as 120
// otherwise, so a name is never printed that PrintCode would not define.
std::string CDisassembler::AddressText(std::int32_t address) const
{
    return m_labels.count(address) ? "L" + std::to_string(address) : std::to_string(address);
}

// For places that store a bare code without index or subtypes: 10 gives "int", 18 gives "ref int",
// and a code outside the table such as 999 gives "type(999)".
std::string CDisassembler::CodeTypeText(std::int32_t code) const
{
    bool isRef = false;
    const typesyntax::SWord* word = typesyntax::FindCode(code, isRef);
    if (!word)
        return "type(" + std::to_string(code) + ")";
    return (isRef ? "ref " : "") + std::string(word->word);
}

// The readable form is used only when it carries everything the type holds. A struct with index 5
// prints as "struct 5", but an int with index 3 has no room for the 3 and becomes "type(10, 3)".
std::string CDisassembler::TypeText(const CObjType& type) const
{
    const std::int32_t code = type.GetTypeCode();
    bool isRef = false;
    const typesyntax::SWord* word = typesyntax::FindCode(code, isRef);
    const bool isArray = code == typecode::Array || code == typecode::RefArray;
    // These codes have words in the table too, but as full types they always take the numeric
    // form.
    const bool plain = word && code != typecode::TypeParam && code != typecode::RefTypeParam && code != typecode::Method;
    // The angle brackets can hold exactly one element type and no index; an array that differs in
    // either falls through to the numeric form.
    if (plain && isArray && type.GetTypeIndex() == -1 && type.GetSubTypeCount() == 1)
        return (isRef ? "ref array<" : "array<") + TypeText(type.GetSubType(0)) + ">";
    if (plain && !isArray && type.GetSubTypeCount() == 0 && (word->named || type.GetTypeIndex() == -1)) {
        std::string text = CodeTypeText(code);
        if (word->named)
            text += " " + std::to_string(type.GetTypeIndex());
        return text;
    }
    // Spells out code, index and then the subtypes, each of which picks its own form again: code
    // 999 with index -1 and one plain int gives "type(999, -1, int)".
    std::string text = "type(" + std::to_string(code) + ", " + std::to_string(type.GetTypeIndex());
    for (const auto& sub : type.SubTypes())
        text += ", " + TypeText(sub);
    return text + ")";
}

void CDisassembler::PrintVariable(const SVariable& variable, bool isGlobal)
{
    m_out += "    " + TypeText(variable.type) + " " + QuoteText(variable.name);
    if (!variable.secondName.IsEmpty())
        m_out += " second " + QuoteText(variable.secondName.Get());
    // Globals carry a group number in this place, and no initial value is printed for them.
    if (isGlobal) {
        m_out += " group " + std::to_string(variable.groupIndex);
    } else if (variable.hasInitialValue) {
        m_out += " = ";
        // The type code decides which of the initial value fields is read. Other types print
        // "none", which still records that the initial value flag was set.
        switch (variable.type.GetTypeCode()) {
        case typecode::Int:
        case typecode::Bool:
        case typecode::Enum: m_out += std::to_string(variable.initialInt); break;
        case typecode::Float: m_out += FloatText(variable.initialFloat); break;
        case typecode::String: m_out += QuoteText(variable.initialString.Get()); break;
        default: m_out += "none"; break;
        }
    }
    m_out += ",\n";
}

void CDisassembler::PrintFunctions(const std::vector<SFunction>& functions, bool isDelegate)
{
    m_out += isDelegate ? "delegates {\n" : "functions {\n";
    for (const SFunction& function : functions) {
        // The variables start with the arguments and go on with the locals, and argumentCount
        // marks the split. It comes from the file and may not fit the list, so it is clamped
        // before it is used as an index.
        const auto argumentVariables = static_cast<std::size_t>(
            std::clamp<std::int64_t>(function.argumentCount, 0, static_cast<std::int64_t>(function.variables.size())));
        m_out += "  ; " + std::to_string(function.number) + "\n";
        m_out += "  " + QuoteText(function.name) + " " + TypeText(function.returnType) + " (\n";
        for (std::size_t i = 0; i < argumentVariables; ++i)
            PrintVariable(function.variables[i], false);
        m_out += "  )";
        // Printed only when the clamp changed the count: with 5 arguments claimed but 3 variables
        // stored, all 3 stand in the parentheses, followed by "argcount 5".
        if (function.argumentCount != static_cast<std::int32_t>(argumentVariables))
            m_out += " argcount " + std::to_string(function.argumentCount);
        if (!isDelegate) {
            m_out += " at " + AddressText(function.address) + " crc " + Hex(function.crc);
            if (function.hasParentPage)
                m_out += " parentpage";
        }
        // What lies beyond the arguments goes into braces, which are left out when there is
        // nothing to put in them.
        if (argumentVariables < function.variables.size()) {
            m_out += " {\n";
            for (std::size_t i = argumentVariables; i < function.variables.size(); ++i)
                PrintVariable(function.variables[i], false);
            m_out += "  }";
        }
        m_out += ",\n";
    }
    m_out += "}\n";
}

void CDisassembler::PrintStructs()
{
    m_out += "structs {\n";
    for (const SStruct& record : m_file->Structs()) {
        // The constructor and destructor are function numbers, printed as stored, whether or not
        // such a function exists.
        m_out += "  " + QuoteText(record.name) + " ctor " + std::to_string(record.constructor) + " dtor " +
                 std::to_string(record.destructor);
        if (!record.pairs.empty()) {
            m_out += " pairs (";
            for (std::size_t i = 0; i < record.pairs.size(); ++i)
                m_out += (i ? ", " : "") + std::to_string(record.pairs[i].first) + " " + std::to_string(record.pairs[i].second);
            m_out += ")";
        }
        m_out += " {\n";
        for (const auto& member : record.members)
            PrintVariable(member, false);
        m_out += "  },\n";
    }
    m_out += "}\n";
}

void CDisassembler::PrintGlobals()
{
    m_out += "globals {\n";
    for (const auto& global : m_file->Globals())
        PrintVariable(global, true);
    m_out += "}\n";
}

void CDisassembler::PrintLibraries()
{
    m_out += "libraries {\n";
    for (const SLibrary& library : m_file->Libraries()) {
        m_out += "  " + QuoteText(library.name);
        // The name alone is enough when the assembler would fill in the same declarations. A
        // library without functions is not compared and gets its empty braces.
        if (!library.functions.empty() && SameDeclarations(library)) {
            m_out += ",\n";
            continue;
        }
        m_out += " {\n";
        for (const auto& function : library.functions) {
            // Library signatures store bare type codes, hence CodeTypeText rather than TypeText.
            m_out += "    " + CodeTypeText(function.returnType) + " " + QuoteText(function.name) + "(";
            for (std::size_t i = 0; i < function.argumentTypes.size(); ++i)
                m_out += (i ? ", " : "") + CodeTypeText(function.argumentTypes[i]);
            m_out += "),\n";
        }
        m_out += "  },\n";
    }
    m_out += "}\n";
}

void CDisassembler::PrintSwitches()
{
    m_out += "switches {\n";
    for (const SSwitch& record : m_file->Switches()) {
        m_out += "  ";
        // A case type other than these two keeps its number, so 3 prints as "3".
        m_out += record.caseType == typesyntax::kIntCases      ? "int"
                 : record.caseType == typesyntax::kStringCases ? "string"
                                                               : std::to_string(record.caseType);
        // -1 marks a switch without a default and must not be printed like an address.
        m_out += " default " + (record.defaultAddress == -1 ? std::string("none") : AddressText(record.defaultAddress));
        m_out += " {\n";
        for (const auto& [value, address] : record.cases) {
            m_out += "    " + std::to_string(value) + ": " + AddressText(address) + ",";
            // In a string switch the case value is an index into the string table; the text
            // follows as a comment when the index has one.
            const char* text = record.caseType == typesyntax::kStringCases ? m_file->GetString(value) : nullptr;
            if (text)
                m_out += " ; " + QuoteText(text);
            m_out += "\n";
        }
        m_out += "  },\n";
    }
    m_out += "}\n";
}

// Gathers the addresses that functions, switches and address operands refer to, then keeps those
// where an instruction starts.
void CDisassembler::ComputeLabels()
{
    const std::span<const std::uint8_t> code = m_file->Code();
    // Where instructions start, so that only those offsets get labels.
    m_boundaries.clear();
    for (std::size_t at = 0; at < code.size();) {
        m_boundaries.insert(static_cast<std::int32_t>(at));
        const SInstruction* instruction = DecodeAt(code, at);
        // Bytes that do not decode are stepped over by one opcode's width, or by what is left at
        // the end. PrintCode must step in the same way, or it would pass by offsets that have
        // labels.
        at += instruction ? static_cast<std::size_t>(instruction->Size()) : std::min<std::size_t>(kOpcodeBytes, code.size() - at);
    }
    std::unordered_set<std::int32_t> targets;
    for (const auto& function : m_file->Functions())
        targets.insert(function.address);
    for (const auto& record : m_file->Switches()) {
        targets.insert(record.defaultAddress);
        for (const auto& entry : record.cases)
            targets.insert(entry.second);
    }
    for (std::size_t at = 0; at < code.size();) {
        const SInstruction* instruction = DecodeAt(code, at);
        if (!instruction) {
            at += std::min<std::size_t>(kOpcodeBytes, code.size() - at);
            continue;
        }
        for (int i = 0; i < instruction->operandCount; ++i) {
            if (instruction->operands[static_cast<std::size_t>(i)] == EOperand::Address)
                targets.insert(WordAt(code, at + kOpcodeBytes + static_cast<std::size_t>(kOperandBytes * i)));
        }
        at += static_cast<std::size_t>(instruction->Size());
    }

    // Labels are printed only where they are used, so that a round trip does
    // not add any.
    m_labels.clear();
    // A target inside an instruction, or outside the code such as the -1 of a missing default,
    // gets no label, as PrintCode has no line to put it on. AddressText then prints the number.
    for (const std::int32_t target : targets) {
        if (m_boundaries.count(target))
            m_labels.insert(target);
    }
}


void CDisassembler::PrintCode()
{
    const std::span<const std::uint8_t> code = m_file->Code();
    // One slot per code byte holds the function that starts there, or -1. When several share an
    // address, the first one is kept; the bounds test guards against addresses outside the code.
    std::vector<std::int32_t> functionsAt(code.size(), -1);
    for (const auto& function : m_file->Functions()) {
        if (function.address >= 0 && static_cast<std::size_t>(function.address) < code.size() &&
            functionsAt[static_cast<std::size_t>(function.address)] < 0)
            functionsAt[static_cast<std::size_t>(function.address)] = function.number;
    }

    m_out += "code {\n";
    for (std::size_t at = 0; at < code.size();) {
        const auto offset = static_cast<std::int32_t>(at);
        if (functionsAt[at] >= 0)
            m_out += "; function " + std::to_string(functionsAt[at]) + FunctionComment(functionsAt[at]) + "\n";
        if (m_labels.count(offset))
            m_out += "L" + std::to_string(offset) + ":\n";
        const SInstruction* instruction = DecodeAt(code, at);
        // Undecodable bytes are kept as quoted data instead of being dropped, since leaving them
        // out would shift all the offsets after them.
        if (!instruction) {
            const std::size_t count = std::min<std::size_t>(kOpcodeBytes, code.size() - at);
            m_out += "  bytes " + QuoteText(std::string_view(reinterpret_cast<const char*>(code.data() + at), count)) + "\n";
            at += count;
            continue;
        }
        std::string line = "  " + std::string(instruction->name);
        // Names and texts are collected here and added after the last operand; put in between, the
        // semicolon would turn the remaining operands into comment.
        std::string comment;
        for (int i = 0; i < instruction->operandCount; ++i) {
            const std::int32_t value = WordAt(code, at + kOpcodeBytes + static_cast<std::size_t>(kOperandBytes * i));
            line += ' ';
            switch (instruction->operands[static_cast<std::size_t>(i)]) {
            // The operand holds the float's bits, so it is reinterpreted, not converted:
            // 0x3F800000 prints as 1.0.
            case EOperand::Float: line += FloatText(std::bit_cast<float>(value)); break;
            case EOperand::Address: line += AddressText(value); break;
            case EOperand::TypeCode: line += CodeTypeText(value); break;
            case EOperand::String: {
                line += std::to_string(value);
                if (const char* text = m_file->GetString(value))
                    comment += " " + QuoteText(text);
                break;
            }
            case EOperand::Message:
                line += std::to_string(value);
                if (value >= 0 && value < m_file->GetMessageCount())
                    comment += " " + QuoteText(m_file->GetMessage(value));
                break;
            case EOperand::Function:
                line += std::to_string(value);
                if (const SFunction* function = m_file->GetFunction(value))
                    comment += " " + QuoteText(function->name);
                break;
            case EOperand::LibraryFunction: {
                // The function number means something only within its library, whose number is the
                // operand just before. An instruction must therefore never have this kind as its
                // first operand.
                const std::int32_t library = WordAt(code, at + kOpcodeBytes + static_cast<std::size_t>(kOperandBytes * (i - 1)));
                line += std::to_string(value);
                if (const SLibraryFunction* function = m_file->GetLibraryFunction(library, value))
                    comment += " " + QuoteText(m_file->Libraries()[static_cast<std::size_t>(library)].name + "." + function->name);
                break;
            }
            default: line += std::to_string(value); break;
            }
        }
        m_out += line;
        if (!comment.empty())
            m_out += " ;" + comment;
        m_out += '\n';
        at += static_cast<std::size_t>(instruction->Size());
    }
    m_out += "}\n";
}

} // namespace ainasm
