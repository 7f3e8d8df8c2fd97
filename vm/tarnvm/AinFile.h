#pragma once

#include "vm/tarnvm/NameIndex.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/RareString.h"
#include "vm/tarnvm/StableTexts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnvm {

class CHLLValue;
class CHLLArg;

// A built-in library's one entry function: fills the result for the
// function number (its position in the script's declaration of the library).
using HLLEntryFunc = CHLLValue* (*)(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

// Globals, function and delegate variables, struct members. A program holds
// one for every variable: the texts few of them have are kept apart.
struct SVariable {
    std::string name;
    CRareString secondName;
    CObjType type;
    std::int32_t groupIndex = -1; // globals only: the global save group
    bool hasInitialValue = false;
    std::int32_t initialInt = 0; // int, bool, enum
    float initialFloat = 0.0f;
    CRareString initialString;
};

// A script function; delegate types use the same record (address 0, no flag).
// Variables a call on the short way may have; larger functions take the
// general way.
inline constexpr std::size_t kMaxPlainCallSlots = 0x10000;

struct SFunction {
    std::int32_t address = 0; // byte offset of the first instruction in the code buffer
    // A view of the program's own copy, valid as long as the program; set
    // by a load that completes (while it reads the record, unless the
    // arguments name a struct, delegate or enum).
    std::string_view signature;
    std::string name;
    CObjType returnType;
    std::int32_t argumentCount = 0; // leading variables that are arguments, in slots
    std::int32_t variableCount = 0;
    bool hasParentPage = false;
    std::int32_t number = 0;
    std::int32_t crc = 0;
    std::vector<SVariable> variables; // arguments first, then locals
    // Every variable holds its value in its own slot, none a page: set when
    // the load completes, so that a call need not look at each variable.
    bool plainVariables = false;
    // Besides, no parent page and the arguments fit the variables: a call
    // may take the short way (set with plainVariables).
    bool plainCall = false;
    // For a delegate type: every argument and the return value, if any,
    // is one word of its own, so that a call only moves words.
    bool plainValues = false;

    // The arguments' variables, as many of them as the record holds.
    std::span<const SVariable> Arguments() const
    {
        const auto count = static_cast<std::size_t>(std::max(argumentCount, 0));
        return std::span<const SVariable>(variables).first(std::min(variables.size(), count));
    }
};

struct SStruct {
    std::string name;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    std::int32_t constructor = -1;
    std::int32_t destructor = -1;
    std::vector<SVariable> members;
};

struct SLibraryFunction {
    std::int32_t number = 0;
    std::string name;
    std::int32_t returnType = typecode::Slot;
    std::vector<std::int32_t> argumentTypes;
    void* address = nullptr; // the export of a library served by a shared object
};

struct SLibrary {
    std::string name;
    std::vector<SLibraryFunction> functions;
    HLLEntryFunc entry = nullptr; // set by binding for a built-in library
};

struct SSwitch {
    static constexpr std::int32_t kStringCases = 4;

    std::unordered_map<std::int32_t, std::int32_t> values;  // case value -> code address
    std::unordered_map<std::string, std::int32_t> strings; // string cases only: text -> code address
    std::int32_t defaultAddress = -1;                       // -1: no default
    std::int32_t caseType = 0;
    // The cases as the file lists them; the maps are built from these.
    std::vector<std::pair<std::int32_t, std::int32_t>> cases;
};

// The tables of a compiled script as the file holds them. The loader fills
// one inside CAinFile; the script tools build and write one of their own.
// The code is kept apart: a loaded program's code stays where the file's
// expanded bytes put it (CAinFile::Code).
struct SAinProgram {
    std::vector<std::vector<std::uint8_t>> messages; // scrambled, as stored
    std::vector<std::int32_t> stringOffsets;
    std::vector<char> stringBuffer; // every string followed by its NUL
    std::vector<SFunction> functions;
    std::vector<SFunction> delegates;
    std::vector<SStruct> structs;
    std::vector<std::string> enums;
    std::vector<SLibrary> libraries;
    std::vector<SVariable> globals;
    std::vector<SSwitch> switches;
    std::vector<std::string> objectGroups;
    std::int32_t mainFunction = -1;
    std::int32_t gameVersion = 100;

    // Appends one string to the string table.
    void AddString(std::string_view text);
    int StringCount() const { return static_cast<int>(stringOffsets.size()); }
    // String n, or null when n is outside the table.
    const char* GetString(int n) const;
};

// Connects the declared libraries to their implementations once every table
// is read; reports its own failures. Without one, libraries stay unbound.
using LibraryBinder = std::function<bool(class CAinFile&)>;

// The loaded compiled script: filled once by Load, read-only afterwards.
class CAinFile {
public:
    CAinFile() = default;
    CAinFile(const CAinFile&) = delete;
    CAinFile& operator=(const CAinFile&) = delete;

    // Reads the file whole and loads it; every failure is reported to the
    // user, the load then returns false.
    bool Load(const std::string& fileName);

    const SAinProgram& Program() const { return m_program; }
    // For the library binder only, which stores entry functions and exports.
    std::vector<SLibrary>& Libraries() { return m_program.libraries; }
    void SetLibraryBinder(LibraryBinder binder) { m_binder = std::move(binder); }

    // The code buffer: the bytes of the last non-empty "CODE" chunk.
    std::span<const std::uint8_t> Code() const { return {m_code, m_codeSize}; }
    const std::vector<SFunction>& Functions() const { return m_program.functions; }
    const std::vector<SFunction>& Delegates() const { return m_program.delegates; }
    const std::vector<SStruct>& Structs() const { return m_program.structs; }
    const std::vector<std::string>& Enums() const { return m_program.enums; }
    const std::vector<SLibrary>& Libraries() const { return m_program.libraries; }
    const std::vector<SVariable>& Globals() const { return m_program.globals; }
    const std::vector<SSwitch>& Switches() const { return m_program.switches; }
    const std::vector<std::string>& ObjectGroups() const { return m_program.objectGroups; }
    std::int32_t MainFunction() const { return m_program.mainFunction; }
    std::int32_t GameVersion() const { return m_program.gameVersion; }

    const SFunction* GetFunction(std::int32_t number) const;
    const SFunction* FindFunctionByName(std::string_view name) const;
    bool FindFunctionBySignature(std::string_view signature, std::int32_t& number) const;
    std::string MakeSignature(std::string_view name, const SFunction& function) const;
    std::string MakeSignature(std::string_view name, const std::vector<std::int32_t>& typeCodes) const;
    // The signature MakeSignature gives, appended to `out`.
    void AppendSignature(std::string& out, std::string_view name, const SFunction& function) const;
    const SFunction* FindFunctionAt(std::int32_t codeOffset) const;
    std::int32_t FindStructIndex(std::string_view name) const;
    const SStruct* FindStruct(std::string_view name) const;
    const SLibraryFunction* GetLibraryFunction(std::int32_t library, std::int32_t function) const;
    std::int32_t FindObjectGroup(const std::string& name) const;
    // The text of a message; empty when the number is outside the table.
    std::string GetMessage(std::int32_t number) const;
    int GetMessageCount() const { return static_cast<int>(m_program.messages.size()); }
    // String n, or null when n is outside the table.
    const char* GetString(std::int32_t number) const { return m_program.GetString(number); }
    int GetStringCount() const { return m_program.StringCount(); }

private:
    friend class CAinLoader;

    struct SFree {
        void operator()(std::uint8_t* bytes) const;
    };

    // The expanded chunk stream; the code buffer lies inside it.
    std::unique_ptr<std::uint8_t, SFree> m_image;
    const std::uint8_t* m_code = nullptr;
    std::size_t m_codeSize = 0;
    SAinProgram m_program;
    // The functions' signatures, which SFunction::signature views.
    CStableTexts m_signatures;
    // The keys view the names held by the tables, which do not move once
    // loaded (the model is neither copied nor moved), and m_signatures.
    CNameIndex m_nameMap;
    CNameIndex m_signatureMap;
    CNameIndex m_structNameMap;
    // Code address -> function number, sorted by address; the first function
    // at an address stands for it.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_addressMap;
    LibraryBinder m_binder;
};

} // namespace tarnvm
