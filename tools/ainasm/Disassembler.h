#pragma once

#include "vm/tarnvm/AinFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ainasm {

// Prints a compiled script file as assembler text that CAssembler reads
// back into the same file. The file goes through the engine's own loader,
// so what it prints is what the machine would see; a file the loader
// refuses is not printed. Operands are printed by number (with the name or
// text as a comment), so that duplicated names cannot change their meaning.
class CDisassembler {
public:
    bool Disassemble(const std::uint8_t* data, std::size_t size, const std::string& fileName, std::string& text);
    const std::string& Error() const { return m_error; }

private:
    void PrintChunk(std::uint32_t tag);
    void ComputeLabels();
    void PrintCode();
    void PrintFunctions(const std::vector<tarnvm::SFunction>& functions, bool isDelegate);
    void PrintStructs();
    void PrintGlobals();
    void PrintLibraries();
    void PrintSwitches();
    void PrintTexts(const char* keyword, const std::vector<std::string>& texts);
    void PrintVariable(const tarnvm::SVariable& variable, bool isGlobal);
    std::string TypeText(const tarnvm::CObjType& type) const;
    std::string CodeTypeText(std::int32_t code) const;
    std::string AddressText(std::int32_t address) const;
    std::string FunctionComment(std::int32_t number) const;

    const tarnvm::CAinFile* m_file = nullptr;
    std::string m_out;
    std::string m_error;
    std::unordered_set<std::int32_t> m_boundaries; // offsets where an instruction starts
    std::unordered_set<std::int32_t> m_labels;     // the boundaries that something jumps to
};

// Quotes bytes for the assembler: readable text stays as it is (code page
// 932 characters included), everything else is escaped.
std::string QuoteText(std::string_view bytes);
// A float in a form that reads back to the same bits.
std::string FloatText(float value);

} // namespace ainasm
