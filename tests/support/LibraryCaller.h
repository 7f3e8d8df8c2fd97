#pragma once

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Calls a library's entry function the way the machine does, on a page
// table of its own that it publishes while it lives. Arguments are made
// here; each call releases them afterwards, as the machine does. Reference
// arguments name script variables made here, which the test reads back.
class CLibraryCaller {
public:
    // What an entry function answered; the result itself is released.
    struct SResult {
        std::int32_t type = -1;
        std::int32_t value = 0;
        std::string text; // a string result's text
        std::vector<std::string> texts; // a string array result's texts

        static SResult Invalid() { return {}; }
        static SResult Void() { return {0, 0, {}, {}}; }
        static SResult Int(std::int32_t number) { return {10, number, {}, {}}; }
        static SResult Float(float number);
        static SResult Text(std::string text) { return {12, 0, std::move(text), {}}; }
        static SResult Bool(bool truth) { return {47, truth ? 1 : 0, {}, {}}; }
        bool operator==(const SResult&) const = default;
        friend void PrintTo(const SResult& result, std::ostream* out);
    };

    explicit CLibraryCaller(tarnvm::HLLEntryFunc entry);
    ~CLibraryCaller();
    CLibraryCaller(const CLibraryCaller&) = delete;
    CLibraryCaller& operator=(const CLibraryCaller&) = delete;

    SResult Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments);
    // Another library's entry on the same variables, for tests that use two.
    SResult CallEntry(tarnvm::HLLEntryFunc entry, unsigned function, std::vector<tarnvm::CHLLArg> arguments);

    static tarnvm::CHLLArg Int(std::int32_t value);
    static tarnvm::CHLLArg Float(float value);
    static tarnvm::CHLLArg Bool(bool value);
    // A new string page that the argument owns.
    tarnvm::CHLLArg String(std::string_view text);

    // Script variables: one-element arrays of int, float or bool, string
    // pages and arrays; their numbers stay valid for the caller's life.
    std::int32_t NewInt(std::int32_t value);
    std::int32_t NewFloat(float value);
    std::int32_t NewBool(bool value);
    std::int32_t NewString(std::string_view text);
    std::int32_t NewArray(std::int32_t elementType);
    std::int32_t NewStringArray(const std::vector<std::string>& texts);
    // References to them (each holds a page reference, as popped ones do).
    tarnvm::CHLLArg RefInt(std::int32_t variable);
    tarnvm::CHLLArg RefFloat(std::int32_t variable);
    tarnvm::CHLLArg RefBool(std::int32_t variable);
    tarnvm::CHLLArg RefString(std::int32_t variable);
    tarnvm::CHLLArg RefArray(std::int32_t array);
    // A reference of the type to a page that does not exist.
    static tarnvm::CHLLArg Dangling(std::int32_t referenceType);

    std::int32_t IntOf(std::int32_t variable) const;
    float FloatOf(std::int32_t variable) const;
    std::string TextOf(std::int32_t variable) const;
    std::vector<std::int32_t> IntsOf(std::int32_t array) const;
    std::vector<std::string> TextsOf(std::int32_t array) const;

    tarnvm::CPageTable& Table() { return m_table; }

private:
    std::int32_t NewVariable(std::int32_t elementType, std::int32_t word);
    tarnvm::CHLLArg Ref(std::int32_t type, std::int32_t page);

    tarnvm::HLLEntryFunc m_entry;
    tarnvm::CPageTable m_table;
    tarnvm::CPageTable* m_previous;
};

} // namespace testsupport
