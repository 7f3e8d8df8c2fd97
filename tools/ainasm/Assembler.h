#pragma once

#include "tools/ainasm/AinImage.h"
#include "tools/ainasm/AsmLexer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ainasm {

// Reads assembler text (tools/ASM.md) into an image for CAinWriter.
// Names may be used before they are declared: a first pass collects the
// labels and the names of functions, structs, delegate types, enums and
// libraries; the second pass builds the image with every name resolved.
class CAssembler {
public:
    // False on the first error; Error() then says where and what.
    bool Assemble(std::string_view text, SAinImage& image);
    const std::string& Error() const { return m_error; }

private:
    // A string or message literal in an operand, resolved once every table
    // is complete so that it finds entries declared after its use.
    struct SFixup {
        bool message = false;
        bool inSwitch = false;
        std::size_t at = 0;      // code offset, or switch number
        std::size_t caseIndex = 0;
        std::string text;
    };
    using Names = std::unordered_map<std::string, std::int32_t>;

    bool Run(std::string_view text, SAinImage& image);
    bool Finish(SAinImage& image);
    void CollectNames(const SAinImage& image);

    bool Fail(const SToken& token, const std::string& message);
    bool Expect(CAsmLexer& lexer, char punct);
    bool Accept(CAsmLexer& lexer, char punct);
    bool ParseInt32(CAsmLexer& lexer, std::int32_t& value);
    bool ParseFloat(CAsmLexer& lexer, float& value);
    bool ParseName(CAsmLexer& lexer, std::string& name);
    bool ParseBytes(CAsmLexer& lexer, std::string& bytes);
    bool ParseRef(CAsmLexer& lexer, const Names& names, const char* what, std::int32_t& value);
    bool ParseAddress(CAsmLexer& lexer, std::int32_t& value);
    bool ParseFullType(CAsmLexer& lexer, tarnvm::CObjType& type);
    bool ParseCodeType(CAsmLexer& lexer, std::int32_t& code);
    bool ParseVariable(CAsmLexer& lexer, tarnvm::SVariable& variable, bool isGlobal);
    // `lines`, when given, gets each variable's line.
    bool ParseVariables(CAsmLexer& lexer, char open, char close, std::vector<tarnvm::SVariable>& variables,
                        bool isGlobal, std::vector<int>* lines = nullptr);
    template <class ParseItem>
    bool ParseList(CAsmLexer& lexer, char open, char close, ParseItem parseItem);

    bool ParseStatement(CAsmLexer& lexer);
    bool AddChunk(const SToken& at, std::uint32_t tag, std::int32_t word = 0);
    bool ParseCode(CAsmLexer& lexer);
    bool ParseInstruction(CAsmLexer& lexer, const SToken& mnemonic);
    bool ParseFunctions(CAsmLexer& lexer);
    bool ParseDelegates(CAsmLexer& lexer);
    bool ParseFunctionSignature(CAsmLexer& lexer, tarnvm::SFunction& function, bool isDelegate);
    bool ParseStructs(CAsmLexer& lexer);
    bool ParseLibraries(CAsmLexer& lexer);
    bool ParseLibraryBody(CAsmLexer& lexer, tarnvm::SLibrary& library);
    bool ParseSwitches(CAsmLexer& lexer);
    bool ParseTextList(CAsmLexer& lexer, std::vector<std::string>& texts);
    bool ParseRaw(CAsmLexer& lexer);
    bool ParseContainer(CAsmLexer& lexer);
    bool ParseConstants(CAsmLexer& lexer);
    bool ParseDebug(CAsmLexer& lexer);
    bool ParseLineTable(CAsmLexer& lexer, std::vector<std::int32_t>& lines);

    bool m_final = false;
    SAinImage* m_image = nullptr;
    std::string m_error;
    std::vector<SFixup> m_fixups;
    std::vector<bool> m_crcGiven;
    std::int32_t m_library = -1; // the library of the CALLHLL being read

    Names m_labels;
    Names m_functions; // -2: a name that several functions share
    Names m_structs;
    Names m_delegates;
    Names m_enums;
    Names m_libraries;
    std::vector<Names> m_libraryFunctions;
};

// Shared by the statements of both source files of the assembler.
template <class ParseItem>
bool CAssembler::ParseList(CAsmLexer& lexer, char open, char close, ParseItem parseItem)
{
    if (!Expect(lexer, open))
        return false;
    while (!Accept(lexer, close)) {
        if (lexer.Peek().kind == EToken::End)
            return Fail(lexer.Peek(), std::string("expected '") + close + "'");
        if (!parseItem())
            return false;
        if (!lexer.Peek().IsPunct(close) && !Expect(lexer, ','))
            return false;
    }
    return true;
}

} // namespace ainasm
