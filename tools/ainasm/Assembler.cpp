/*
 * Assembles text into a script image by parsing it twice with the same code. The first pass fills
 * a scratch image and notes label offsets and table names, so the second can resolve references to
 * things declared further down. This works only because both passes emit the same number of code
 * bytes for each instruction. Quoted text used as an operand or switch case is noted as a fixup
 * and gets its table index in Finish, once the tables are complete. The order of statements
 * becomes the order of the image's chunks. Parsing stops at the first failure, with the message
 * and its line in m_error.
 */
#include "tools/ainasm/Assembler.h"

#include "tools/ainasm/LibraryCatalogue.h"
#include "tools/ainasm/TypeSyntax.h"
#include "vm/tarnvm/AinFormat.h"
#include "vm/tarnvm/Instructions.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <set>

namespace ainasm {

using namespace tarnvm;

namespace {

// Stands in a name map for a name that several entries share. Real indices start at 0, so it
// cannot be mistaken for one.
constexpr std::int32_t kAmbiguous = -2;

// Appends the word with its low byte first: 0x01020304 becomes 04 03 02 01.
void PutWord(std::vector<std::uint8_t>& code, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        code.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Overwrites four bytes that are already there, in the byte order of PutWord. The code does not
// grow, so label offsets stay valid; at + 4 must not pass the end of the code.
void SetWord(std::vector<std::uint8_t>& code, std::size_t at, std::int32_t value)
{
    const auto word = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        code[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
}

// Ties a statement's keyword to the tag of the chunk it makes.
struct STable {
    const char* keyword;
    std::uint32_t tag;
};

constexpr STable kTextTables[] = {
    {"strings", ainformat::kStrings},
    {"messages", ainformat::kMessages},
    {"enums", ainformat::kEnums},
    {"objgroups", ainformat::kObjectGroups},
};

// Gives the form in which the program keeps a message. The scrambling runs in place on a copy, so
// the caller's text is untouched.
std::vector<std::uint8_t> ScrambledMessage(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ainformat::ScrambleMessage(bytes.data(), bytes.size());
    return bytes;
}

// The way back from ScrambledMessage, used to compare a stored message with plain text.
std::string UnscrambledMessage(const std::vector<std::uint8_t>& stored)
{
    std::string text(stored.begin(), stored.end());
    ainformat::UnscrambleMessage(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    return text;
}

// The default check value of a function: its name and the code from its
// address to the next function's (or the end of the code).
std::int32_t DefaultCrc(const SFunction& function, const std::set<std::int32_t>& addresses,
                        const std::vector<std::uint8_t>& code)
{
    // Called with a null buffer, zlib's crc32 returns the starting value for a running checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(function.name.data()), static_cast<uInt>(function.name.size()));
    const auto codeSize = static_cast<std::int64_t>(code.size());
    // A function whose address lies outside the code gets a checksum of its name alone.
    if (function.address >= 0 && function.address < codeSize) {
        // Looks for an address strictly greater, so functions that share an address cover the same
        // bytes. With addresses 0, 40 and 96 and 120 bytes of code, the function at 40 covers 56
        // bytes and the one at 96 covers the last 24.
        const auto next = addresses.upper_bound(function.address);
        // The next address may itself lie past the end of the code, so it is held to the code
        // size.
        const std::int64_t end = next == addresses.end() ? codeSize : std::min<std::int64_t>(*next, codeSize);
        crc = crc32(crc, code.data() + function.address, static_cast<uInt>(end - function.address));
    }
    return static_cast<std::int32_t>(crc);
}

} // namespace

// Runs both passes and then Finish. If the first pass fails, the caller's image is left as it was;
// a failure after that leaves it partly filled.
bool CAssembler::Assemble(std::string_view text, SAinImage& image)
{
    m_error.clear();
    m_labels.clear();
    // Scratch result of the first pass. Only its names are used; its references are still zero.
    SAinImage names;
    m_final = false;
    if (!Run(text, names))
        return false;
    // Must come between the passes: the second looks up names as soon as m_final is set.
    CollectNames(names);
    m_final = true;
    image = SAinImage{};
    return Run(text, image) && Finish(image);
}

// Builds the maps from name to table index that ParseRef uses in the second pass.
void CAssembler::CollectNames(const SAinImage& image)
{
    const auto collect = [](Names& names, const auto& table, auto nameOf) {
        names.clear();
        for (std::size_t i = 0; i < table.size(); ++i) {
            // A second entry with the same name turns the mapping ambiguous instead of replacing
            // it. Functions named a, b, b give a = 0 and b = kAmbiguous, so b can then be reached
            // only by number.
            const auto [entry, added] = names.emplace(nameOf(table[i]), static_cast<std::int32_t>(i));
            if (!added)
                entry->second = kAmbiguous;
        }
    };
    const auto byName = [](const auto& record) { return record.name; };
    const auto itself = [](const std::string& text) { return text; };
    collect(m_functions, image.program.functions, byName);
    collect(m_structs, image.program.structs, byName);
    collect(m_delegates, image.program.delegates, byName);
    collect(m_enums, image.program.enums, itself);
    collect(m_libraries, image.program.libraries, byName);
    // One map per library, at the library's own index, because function names need to be unique
    // only within their library.
    m_libraryFunctions.assign(image.program.libraries.size(), {});
    for (std::size_t i = 0; i < image.program.libraries.size(); ++i)
        collect(m_libraryFunctions[i], image.program.libraries[i].functions, byName);
}

// Makes one pass over the whole text. The parse methods write through m_image, so it has to be set
// before the first statement.
bool CAssembler::Run(std::string_view text, SAinImage& image)
{
    m_image = &image;
    // Both lists are filled anew by each pass. Entries kept from the first would patch twice and
    // put m_crcGiven out of step with the functions.
    m_fixups.clear();
    m_crcGiven.clear();
    CAsmLexer lexer(text);
    while (lexer.Peek().kind != EToken::End) {
        if (!ParseStatement(lexer))
            return false;
    }
    return true;
}

// Completes what needs the whole program: it turns noted texts into indices, adds chunks for
// tables that came into being that way, and works out the check values that were not given.
bool CAssembler::Finish(SAinImage& image)
{
    SAinProgram& program = image.program;
    bool addedString = false, addedMessage = false;
    // Each text takes the first equal entry of its table, or is added at the end. Later fixups
    // search the grown table, so a new text used three times is added once.
    for (const SFixup& fixup : m_fixups) {
        std::int32_t index = -1;
        if (fixup.message) {
            for (std::size_t i = 0; i < program.messages.size() && index < 0; ++i) {
                // Stored messages are scrambled, so each is turned back before the comparison.
                if (UnscrambledMessage(program.messages[i]) == fixup.text)
                    index = static_cast<std::int32_t>(i);
            }
            if (index < 0) {
                index = static_cast<std::int32_t>(program.messages.size());
                program.messages.push_back(ScrambledMessage(fixup.text));
                addedMessage = true;
            }
        } else {
            for (int i = 0; i < program.StringCount() && index < 0; ++i) {
                if (fixup.text == program.GetString(i))
                    index = i;
            }
            if (index < 0) {
                index = program.StringCount();
                program.AddString(fixup.text);
                addedString = true;
            }
        }
        // A switch fixup patches the case's value; the others patch the operand word in the code.
        // Both hold indices and not pointers, since the vectors grow during parsing.
        if (fixup.inSwitch)
            program.switches[fixup.at].cases[fixup.caseIndex].first = index;
        else
            SetWord(image.code, fixup.at, index);
    }
    // A raw chunk does not count as the table's chunk, whatever tag it holds.
    const auto hasChunk = [&image](std::uint32_t tag) {
        return std::any_of(image.chunks.begin(), image.chunks.end(),
                           [tag](const SChunk& chunk) { return !chunk.isRaw && chunk.tag == tag; });
    };
    // The file is written from the chunk list, so a table made only of fixup texts needs an entry
    // there. It goes at the end, after the chunks of the text.
    if (addedString && !hasChunk(ainformat::kStrings))
        image.chunks.push_back({ainformat::kStrings, false, {}, 0});
    if (addedMessage && !hasChunk(ainformat::kMessages))
        image.chunks.push_back({ainformat::kMessages, false, {}, 0});

    // Has to follow the fixups, since the check value covers operand bytes that they have just
    // changed.
    std::set<std::int32_t> addresses;
    for (const auto& function : program.functions)
        addresses.insert(function.address);
    for (std::size_t i = 0; i < program.functions.size(); ++i) {
        // m_crcGiven runs in step with the functions, one flag for each.
        if (!m_crcGiven[i])
            program.functions[i].crc = DefaultCrc(program.functions[i], addresses, image.code);
    }
    return true;
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool CAssembler::Fail(const SToken& token, const std::string& message)
{
    m_error = "line " + std::to_string(token.line) + ": " + message;
    if (token.kind == EToken::Error)
        m_error = "line " + std::to_string(token.line) + ": " + token.text;
    return false;
}

// Takes the token only if it matches; otherwise the lexer stays where it was.
bool CAssembler::Accept(CAsmLexer& lexer, char punct)
{
    if (!lexer.Peek().IsPunct(punct))
        return false;
    lexer.Next();
    return true;
}

// On a mismatch the token is not consumed, and the error names the line of that token.
bool CAssembler::Expect(CAsmLexer& lexer, char punct)
{
    if (Accept(lexer, punct))
        return true;
    return Fail(lexer.Peek(), std::string("expected '") + punct + "'");
}

// Reads one integer and consumes the token even when it is refused. The value is written only on
// success, so a default set by the caller survives a failure.
bool CAssembler::ParseInt32(CAsmLexer& lexer, std::int32_t& value)
{
    const SToken token = lexer.Next();
    if (token.kind != EToken::Integer)
        return Fail(token, "expected an integer");
    // Hexadecimal words may use all 32 bits (0xFFFFFFFF is -1).
    const std::int64_t low = std::numeric_limits<std::int32_t>::min();
    // The upper limit depends on how the number was written: decimal 2147483648 is refused, while
    // 0x80000000 passes and becomes -2147483648.
    const std::int64_t high = token.hex ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::int32_t>::max();
    if (token.integer < low || token.integer > high)
        return Fail(token, "integer out of range");
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(token.integer));
    return true;
}

// A float literal, an integer taken as its value, or a hexadecimal word
// taken as the float's bit pattern.
bool CAssembler::ParseFloat(CAsmLexer& lexer, float& value)
{
    // Refers to the lexer's current token, which Next replaces, so the kind is tested before each
    // call to Next.
    const SToken& token = lexer.Peek();
    if (token.kind == EToken::Float) {
        value = static_cast<float>(lexer.Next().real);
        return true;
    }
    if (token.kind == EToken::Integer && !token.hex) {
        value = static_cast<float>(lexer.Next().integer);
        return true;
    }
    // What is left is a hexadecimal word or an error, and ParseInt32 handles both. The texts 1.0,
    // 1 and 0x3F800000 all give 1.0f.
    std::int32_t bits = 0;
    if (!ParseInt32(lexer, bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

// Quotes are needed for a name that is not a plain word, and for one that would otherwise be read
// as an option keyword.
bool CAssembler::ParseName(CAsmLexer& lexer, std::string& name)
{
    const SToken token = lexer.Next();
    if (token.kind != EToken::String && token.kind != EToken::Identifier)
        return Fail(token, "expected a name");
    name = token.text;
    return true;
}

// Takes quoted text only. The result may hold zero bytes, written as \0 or \x00, so its length
// counts and not a terminator.
bool CAssembler::ParseBytes(CAsmLexer& lexer, std::string& bytes)
{
    const SToken token = lexer.Next();
    if (token.kind != EToken::String)
        return Fail(token, "expected a quoted string");
    bytes = token.text;
    return true;
}

// A table entry by number, or by a name that one entry alone has.
bool CAssembler::ParseRef(CAsmLexer& lexer, const Names& names, const char* what, std::int32_t& value)
{
    const SToken& token = lexer.Peek();
    // A number is passed on without a look at the table, so -1 or an index past its end is
    // accepted here.
    if (token.kind == EToken::Integer)
        return ParseInt32(lexer, value);
    // A copy, because ParseName moves the lexer on and the reference would then show the following
    // token. The error needs the name's own line.
    const SToken nameToken = token;
    std::string name;
    if (!ParseName(lexer, name))
        return false;
    value = 0;
    // The names are not collected yet in the first pass. Zero holds the place; an operand takes
    // four bytes whatever its value, so the label offsets come out right.
    if (!m_final)
        return true;
    const auto found = names.find(name);
    if (found == names.end())
        return Fail(nameToken, std::string("unknown ") + what + " '" + name + "'");
    if (found->second == kAmbiguous)
        return Fail(nameToken, std::string("several ") + what + "s are named '" + name + "': use a number");
    value = found->second;
    return true;
}

// Reads a code offset as a number or as a label. Labels all come from the first pass, so a jump
// may go forward and functions may stand before the code.
bool CAssembler::ParseAddress(CAsmLexer& lexer, std::int32_t& value)
{
    const SToken token = lexer.Peek();
    if (token.kind == EToken::Integer)
        return ParseInt32(lexer, value);
    if (token.kind != EToken::Identifier)
        return Fail(token, "expected a label or a code offset");
    lexer.Next();
    value = 0;
    if (!m_final)
        return true;
    const auto found = m_labels.find(token.text);
    if (found == m_labels.end())
        return Fail(token, "unknown label '" + token.text + "'");
    value = found->second;
    return true;
}

// Reads a type as its bare code, with no table index and no element type. The form type(N) reaches
// codes that have no word.
bool CAssembler::ParseCodeType(CAsmLexer& lexer, std::int32_t& code)
{
    const SToken token = lexer.Next();
    if (token.IsWord("type")) {
        return Expect(lexer, '(') && ParseInt32(lexer, code) && Expect(lexer, ')');
    }
    const bool isRef = token.IsWord("ref");
    const SToken wordToken = isRef ? lexer.Next() : token;
    const typesyntax::SWord* word = wordToken.kind == EToken::Identifier ? typesyntax::FindWord(wordToken.text) : nullptr;
    // A word without a reference form has a negative refCode, so "ref" before it is refused.
    if (!word || (isRef && word->refCode < 0))
        return Fail(wordToken, "expected a type");
    code = isRef ? word->refCode : word->code;
    return true;
}

// Reads a type with its table index and sub-types, calling itself for each sub-type. A type that
// names no table entry keeps index -1.
bool CAssembler::ParseFullType(CAsmLexer& lexer, CObjType& type)
{
    const SToken token = lexer.Next();
    if (token.IsWord("type")) {
        // type(code, index, sub-type, ...): any type at all.
        std::int32_t code = 0, index = -1;
        if (!Expect(lexer, '(') || !ParseInt32(lexer, code))
            return false;
        // The index may be left out, but it has to be there before any sub-type: type(10, -1,
        // type(12)) is code 10, index -1, with one sub-type of code 12.
        if (Accept(lexer, ',') && !ParseInt32(lexer, index))
            return false;
        type = CObjType(code, index);
        while (Accept(lexer, ',')) {
            CObjType sub;
            if (!ParseFullType(lexer, sub))
                return false;
            type.AddSubType(std::move(sub));
        }
        return Expect(lexer, ')');
    }
    const bool isRef = token.IsWord("ref");
    const SToken wordToken = isRef ? lexer.Next() : token;
    const typesyntax::SWord* word = wordToken.kind == EToken::Identifier ? typesyntax::FindWord(wordToken.text) : nullptr;
    if (!word || (isRef && word->refCode < 0))
        return Fail(wordToken, "expected a type");
    const std::int32_t code = isRef ? word->refCode : word->code;
    std::int32_t index = -1;
    // The type's code chooses the table in which the following name or number is looked up; what
    // is neither a struct nor a delegate goes to the enums.
    if (word->named) {
        const Names& names = code == typecode::Struct || code == typecode::RefStruct ? m_structs
                             : code == typecode::Delegate || code == typecode::RefDelegate ? m_delegates
                                                                                           : m_enums;
        if (!ParseRef(lexer, names, word->word.data(), index))
            return false;
    }
    type = CObjType(code, index);
    // Tests the word's plain code and not the chosen one, so a reference to an array reads its
    // element type too.
    if (word->code == typecode::Array) {
        CObjType element;
        if (!Expect(lexer, '<') || !ParseFullType(lexer, element) || !Expect(lexer, '>'))
            return false;
        type.AddSubType(std::move(element));
    }
    return true;
}

// TYPE [NAME] [second TEXT] [= VALUE]   (globals: [group N] instead of a value)
bool CAssembler::ParseVariable(CAsmLexer& lexer, SVariable& variable, bool isGlobal)
{
    if (!ParseFullType(lexer, variable.type))
        return false;
    const SToken& next = lexer.Peek();
    // Unquoted, "second" and "group" are read as options, so a variable with one of these names
    // must have it in quotes. The name may be absent altogether.
    if (next.kind == EToken::String ||
        (next.kind == EToken::Identifier && !next.IsWord("second") && !next.IsWord("group"))) {
        if (!ParseName(lexer, variable.name))
            return false;
    }
    if (lexer.Peek().IsWord("second")) {
        lexer.Next();
        if (!ParseName(lexer, variable.secondName.Edit()))
            return false;
    }
    // Globals leave here, before the '=', as they take a group number and no initial value.
    if (isGlobal) {
        if (lexer.Peek().IsWord("group")) {
            lexer.Next();
            return ParseInt32(lexer, variable.groupIndex);
        }
        return true;
    }
    if (!Accept(lexer, '='))
        return true;
    // Set before the value is read, so that "= none" marks the variable as having an initial value
    // while the value fields keep their defaults. That form works for every type.
    variable.hasInitialValue = true;
    if (lexer.Peek().IsWord("none")) {
        lexer.Next();
        return true;
    }
    // The type decides which of the three value fields is filled; a type outside these cases can
    // only be marked with none.
    switch (variable.type.GetTypeCode()) {
    case typecode::Int:
    case typecode::Bool:
    case typecode::Enum:
        return ParseInt32(lexer, variable.initialInt);
    case typecode::Float:
        return ParseFloat(lexer, variable.initialFloat);
    case typecode::String:
        return ParseBytes(lexer, variable.initialString.Edit());
    default:
        return Fail(lexer.Peek(), "this type takes no initial value; write '= none' to mark one");
    }
}

// Appends to the vector and does not clear it, which lets a function's locals follow its arguments
// in one list.
bool CAssembler::ParseVariables(CAsmLexer& lexer, char open, char close, std::vector<SVariable>& variables,
                                bool isGlobal, std::vector<int>* lines)
{
    return ParseList(lexer, open, close, [&] {
        variables.emplace_back();
        // Noted before the variable is parsed, so the line is the one on which its type begins and
        // the list stays in step with the variables.
        if (lines)
            lines->push_back(lexer.Peek().line);
        return ParseVariable(lexer, variables.back(), isGlobal);
    });
}

bool CAssembler::AddChunk(const SToken& at, std::uint32_t tag, std::int32_t word)
{
    // A table is one chunk; the words of version, gameversion and main may
    // come more than once, as the loader allows.
    const bool single = tag != ainformat::kVersion && tag != ainformat::kGameVersion && tag != ainformat::kMain;
    // Raw chunks are passed over, so they may repeat freely and do not clash with a table
    // statement.
    for (const auto& chunk : m_image->chunks) {
        if (single && !chunk.isRaw && chunk.tag == tag)
            return Fail(at, "'" + at.text + "' given twice");
    }
    // Statement order is kept here and becomes the order of chunks in the file. The word goes
    // along for the chunks that carry one, such as the version.
    m_image->chunks.push_back({tag, false, {}, word});
    return true;
}

// Reads one statement by its first word. In most branches the chunk is added before the body is
// parsed, so a second table is refused before it can mix its entries with the first.
bool CAssembler::ParseStatement(CAsmLexer& lexer)
{
    const SToken token = lexer.Next();
    SAinProgram& program = m_image->program;
    if (token.kind != EToken::Identifier)
        return Fail(token, "expected a statement");
    const std::string& word = token.text;
    std::int32_t value = 0;
    if (word == "version")
        return ParseInt32(lexer, value) && AddChunk(token, ainformat::kVersion, value);
    // Writes straight into the program, so when the statement is repeated the last value stands,
    // though each one adds its chunk.
    if (word == "gameversion")
        return ParseInt32(lexer, program.gameVersion) && AddChunk(token, ainformat::kGameVersion);
    // The function may be named before the functions statement, since names are looked up only in
    // the second pass.
    if (word == "main")
        return ParseRef(lexer, m_functions, "function", program.mainFunction) && AddChunk(token, ainformat::kMain);
    if (word == "code")
        return AddChunk(token, ainformat::kCode) && ParseCode(lexer);
    if (word == "functions")
        return AddChunk(token, ainformat::kFunctions) && ParseFunctions(lexer);
    if (word == "delegates")
        return ParseDelegates(lexer);
    if (word == "structs")
        return AddChunk(token, ainformat::kStructs) && ParseStructs(lexer);
    if (word == "globals")
        return AddChunk(token, ainformat::kGlobals) && ParseVariables(lexer, '{', '}', program.globals, true,
                                                                                   &m_image->debug.globalLines);
    if (word == "libraries")
        return AddChunk(token, ainformat::kLibraries) && ParseLibraries(lexer);
    if (word == "switches")
        return AddChunk(token, ainformat::kSwitches) && ParseSwitches(lexer);
    if (word == "raw")
        return ParseRaw(lexer);
    if (word == "container")
        return ParseContainer(lexer);
    if (word == "constants")
        return ParseConstants(lexer);
    if (word == "debug")
        return ParseDebug(lexer);
    if (word == "messages") {
        std::int32_t reserved = 0;
        // The comma operator consumes the word "reserved" and then reads its number; the condition
        // holds only if that number is bad.
        if (lexer.Peek().IsWord("reserved") && (lexer.Next(), !ParseInt32(lexer, reserved)))
            return false;
        std::vector<std::string> texts;
        if (!AddChunk(token, ainformat::kMessages, reserved) || !ParseTextList(lexer, texts))
            return false;
        // Each message keeps its place, even a repeated one, so operands given as numbers match
        // the order of the text.
        for (const auto& text : texts)
            program.messages.push_back(ScrambledMessage(text));
        return true;
    }
    for (const auto& table : kTextTables) {
        if (word != table.keyword)
            continue;
        std::vector<std::string> texts;
        if (!AddChunk(token, table.tag) || !ParseTextList(lexer, texts))
            return false;
        // Strings go in through AddString one by one, while the enum and object group lists are
        // taken over whole.
        if (table.tag == ainformat::kStrings) {
            for (const auto& text : texts)
                program.AddString(text);
        } else {
            (table.tag == ainformat::kEnums ? program.enums : program.objectGroups) = std::move(texts);
        }
        return true;
    }
    return Fail(token, "unknown statement '" + word + "'");
}

// Entries must be quoted; a bare word is an error.
bool CAssembler::ParseTextList(CAsmLexer& lexer, std::vector<std::string>& texts)
{
    return ParseList(lexer, '{', '}', [&] {
        texts.emplace_back();
        return ParseBytes(lexer, texts.back());
    });
}

// Fills the code with instructions, labels and literal bytes. At the end of the text the End token
// fails the identifier test below, so a missing brace cannot loop for ever.
bool CAssembler::ParseCode(CAsmLexer& lexer)
{
    if (!Expect(lexer, '{'))
        return false;
    std::vector<std::uint8_t>& code = m_image->code;
    while (!Accept(lexer, '}')) {
        const SToken token = lexer.Next();
        // Copies the bytes as they are, without a line record. This test comes before the one for
        // labels, so "bytes" cannot be a label's name.
        if (token.IsWord("bytes")) {
            std::string bytes;
            if (!ParseBytes(lexer, bytes))
                return false;
            code.insert(code.end(), bytes.begin(), bytes.end());
            continue;
        }
        if (token.kind != EToken::Identifier)
            return Fail(token, "expected an instruction or a label");
        if (Accept(lexer, ':')) {
            // A label's offset is the code size at that point: after one instruction with a single
            // operand it is 2 + 4 = 6. Only the first pass records labels; in the second each
            // would look like a duplicate.
            if (!m_final && !m_labels.emplace(token.text, static_cast<std::int32_t>(code.size())).second)
                return Fail(token, "label '" + token.text + "' defined twice");
            continue;
        }
        if (!ParseInstruction(lexer, token))
            return false;
    }
    return true;
}

// Emits the opcode as two bytes, low byte first, and then one four-byte word per operand. The
// length depends only on the instruction, never on operand values, which keeps both passes in
// step.
bool CAssembler::ParseInstruction(CAsmLexer& lexer, const SToken& mnemonic)
{
    const SInstruction* instruction = FindInstruction(std::string_view(mnemonic.text));
    if (!instruction)
        return Fail(mnemonic, "unknown instruction '" + mnemonic.text + "'");
    std::vector<std::uint8_t>& code = m_image->code;
    // Taken before the opcode is written, so the offset is that of the instruction's first byte.
    m_image->debug.instructionLines.emplace_back(mnemonic.line, static_cast<std::int32_t>(code.size()));
    code.push_back(static_cast<std::uint8_t>(instruction->opcode));
    code.push_back(static_cast<std::uint8_t>(instruction->opcode >> 8));
    for (int i = 0; i < instruction->operandCount; ++i) {
        // The comma between operands is optional.
        if (i > 0)
            Accept(lexer, ',');
        const SToken& token = lexer.Peek();
        std::int32_t value = 0;
        bool ok = true;
        switch (instruction->operands[static_cast<std::size_t>(i)]) {
        case EOperand::Int:
        case EOperand::Switch:
            ok = ParseInt32(lexer, value);
            break;
        case EOperand::Float: {
            float real = 0.0f;
            ok = ParseFloat(lexer, real);
            // The code holds the float's bit pattern: 1.0 is stored as the word 0x3F800000.
            value = std::bit_cast<std::int32_t>(real);
            break;
        }
        case EOperand::String:
        case EOperand::Message:
            if (token.kind == EToken::String) {
                // code.size() is where the PutWord at the end of the loop will store this operand.
                // It writes 0 for now, and Finish puts the index over it.
                m_fixups.push_back({instruction->operands[static_cast<std::size_t>(i)] == EOperand::Message, false,
                                    code.size(), 0, lexer.Next().text});
            } else {
                ok = ParseInt32(lexer, value);
            }
            break;
        case EOperand::Function:
            ok = ParseRef(lexer, m_functions, "function", value);
            break;
        case EOperand::Address:
            ok = ParseAddress(lexer, value);
            break;
        case EOperand::Library:
            ok = ParseRef(lexer, m_libraries, "library", value);
            // Remembered for a library function operand, whose name has meaning only within this
            // library. The library operand therefore has to come first.
            m_library = value;
            break;
        case EOperand::LibraryFunction: {
            static const Names kNone;
            // The library may have been given as any number. Outside the table the empty map is
            // used, so a function name is reported as unknown while a function number still
            // passes.
            const bool known = m_library >= 0 && static_cast<std::size_t>(m_library) < m_libraryFunctions.size();
            ok = ParseRef(lexer, known ? m_libraryFunctions[static_cast<std::size_t>(m_library)] : kNone,
                          "library function", value);
            break;
        }
        case EOperand::TypeCode:
            ok = token.kind == EToken::Integer ? ParseInt32(lexer, value) : ParseCodeType(lexer, value);
            break;
        case EOperand::Struct:
            ok = ParseRef(lexer, m_structs, "struct", value);
            break;
        case EOperand::Delegate:
            ok = ParseRef(lexer, m_delegates, "delegate", value);
            break;
        }
        if (!ok)
            return false;
        PutWord(code, static_cast<std::uint32_t>(value));
    }
    return true;
}

// NAME RETTYPE ( ARGUMENTS ) [at ADDRESS] [crc N] [parentpage] [argcount N] [{ LOCALS }]
bool CAssembler::ParseFunctionSignature(CAsmLexer& lexer, SFunction& function, bool isDelegate)
{
    // Adds one line list per function, before anything is parsed, so the lists stay in step with
    // the functions. Delegates keep no lines.
    std::vector<int>* lines = isDelegate ? nullptr : &m_image->debug.functionLines.emplace_back();
    if (!ParseName(lexer, function.name) || !ParseFullType(lexer, function.returnType) ||
        !ParseVariables(lexer, '(', ')', function.variables, false, lines))
        return false;
    // Counted before the locals join the same vector; the argcount option may replace it.
    function.argumentCount = static_cast<std::int32_t>(function.variables.size());
    bool crcGiven = false;
    // Options may come in any order. A delegate accepts only argcount, and any other word is an
    // error.
    while (lexer.Peek().kind == EToken::Identifier) {
        const SToken option = lexer.Next();
        bool ok = true;
        if (option.IsWord("argcount"))
            ok = ParseInt32(lexer, function.argumentCount);
        else if (!isDelegate && option.IsWord("at"))
            ok = ParseAddress(lexer, function.address);
        else if (!isDelegate && option.IsWord("crc"))
            ok = crcGiven = ParseInt32(lexer, function.crc);
        else if (!isDelegate && option.IsWord("parentpage"))
            function.hasParentPage = true;
        else
            return Fail(option, "unknown option '" + option.text + "'");
        if (!ok)
            return false;
    }
    // Locals are appended behind the arguments. Two arguments and three locals give an
    // argumentCount of 2 and a variableCount of 5.
    if (lexer.Peek().IsPunct('{') && !ParseVariables(lexer, '{', '}', function.variables, false, lines))
        return false;
    function.variableCount = static_cast<std::int32_t>(function.variables.size());
    // One flag for every function, given or not, because Finish reads them by function index.
    if (!isDelegate)
        m_crcGiven.push_back(crcGiven);
    return true;
}

// A function's number is its place in the list, the same index that CollectNames gives its name.
bool CAssembler::ParseFunctions(CAsmLexer& lexer)
{
    auto& functions = m_image->program.functions;
    return ParseList(lexer, '{', '}', [&] {
        functions.emplace_back();
        functions.back().number = static_cast<std::int32_t>(functions.size() - 1);
        return ParseFunctionSignature(lexer, functions.back(), false);
    });
}

// delegates [word N] { NAME RETTYPE ( ARGUMENTS ) [{ LOCALS }], ... }
bool CAssembler::ParseDelegates(CAsmLexer& lexer)
{
    // The keyword is already consumed, so a token is made up for AddChunk's message; it has the
    // line of whatever follows the keyword.
    const SToken at = {EToken::Identifier, "delegates", 0, 0.0, false, lexer.Peek().line};
    std::int32_t word = 0;
    // The optional number after "word" is kept with the chunk, 0 if absent.
    if (lexer.Peek().IsWord("word") && (lexer.Next(), !ParseInt32(lexer, word)))
        return false;
    if (!AddChunk(at, ainformat::kDelegates, word))
        return false;
    auto& delegates = m_image->program.delegates;
    return ParseList(lexer, '{', '}', [&] {
        delegates.emplace_back();
        // Delegates are numbered from 0 on their own, apart from the functions.
        delegates.back().number = static_cast<std::int32_t>(delegates.size() - 1);
        return ParseFunctionSignature(lexer, delegates.back(), true);
    });
}

// NAME [ctor F] [dtor F] [pairs (A B, ...)] [{ MEMBERS }]
bool CAssembler::ParseStructs(CAsmLexer& lexer)
{
    auto& structs = m_image->program.structs;
    return ParseList(lexer, '{', '}', [&] {
        // The reference holds while this entry is parsed, since nothing else adds to the structs
        // until the entry is done.
        SStruct& record = structs.emplace_back();
        if (!ParseName(lexer, record.name))
            return false;
        while (lexer.Peek().kind == EToken::Identifier) {
            const SToken option = lexer.Next();
            bool ok = true;
            // Constructor and destructor may name functions that are declared after the structs.
            if (option.IsWord("ctor"))
                ok = ParseRef(lexer, m_functions, "function", record.constructor);
            else if (option.IsWord("dtor"))
                ok = ParseRef(lexer, m_functions, "function", record.destructor);
            else if (option.IsWord("pairs"))
                ok = ParseList(lexer, '(', ')', [&] {
                    // The two numbers of a pair stand side by side; the comma separates one pair
                    // from the next.
                    auto& pair = record.pairs.emplace_back();
                    return ParseInt32(lexer, pair.first) && ParseInt32(lexer, pair.second);
                });
            else
                return Fail(option, "unknown option '" + option.text + "'");
            if (!ok)
                return false;
        }
        // Added even for a struct without members, so that the line lists match the structs by
        // index.
        std::vector<int>& lines = m_image->debug.memberLines.emplace_back();
        return !lexer.Peek().IsPunct('{') || ParseVariables(lexer, '{', '}', record.members, false, &lines);
    });
}

// NAME [{ RETCODE NAME ( CODE [NAME], ... ), ... }]; a built-in library's
// name alone brings its declarations from the catalogue.
bool CAssembler::ParseLibraries(CAsmLexer& lexer)
{
    auto& libraries = m_image->program.libraries;
    return ParseList(lexer, '{', '}', [&] {
        SLibrary& library = libraries.emplace_back();
        // Kept for the messages below, which must point at the library's name after the lexer has
        // moved on.
        const SToken nameToken = lexer.Peek();
        if (!ParseName(lexer, library.name))
            return false;
        // Declarations in braces take precedence; the catalogue is not consulted then, even for a
        // library it knows.
        if (lexer.Peek().IsPunct('{'))
            return ParseLibraryBody(lexer, library);
        const char* catalogue = FindLibraryCatalogue(library.name);
        if (!catalogue)
            return Fail(nameToken, "no declarations known for library '" + library.name + "': give them in braces");
        CAsmLexer catalogueLexer(catalogue);
        if (!ParseLibraryBody(catalogueLexer, library))
            return Fail(nameToken, "catalogue of '" + library.name + "': " + m_error);
        return true;
    });
}

// Reads the declarations from the program text or from the catalogue, which share one syntax.
// Functions are numbered by their place within the library.
bool CAssembler::ParseLibraryBody(CAsmLexer& lexer, SLibrary& library)
{
    return ParseList(lexer, '{', '}', [&] {
        SLibraryFunction& function = library.functions.emplace_back();
        function.number = static_cast<std::int32_t>(library.functions.size() - 1);
        if (!ParseCodeType(lexer, function.returnType) || !ParseName(lexer, function.name))
            return false;
        return ParseList(lexer, '(', ')', [&] {
            std::int32_t code = 0;
            if (!ParseCodeType(lexer, code))
                return false;
            function.argumentTypes.push_back(code);
            std::string ignored; // argument names are not kept
            const SToken& next = lexer.Peek();
            // An argument's name is optional: with none there the entry is complete, otherwise the
            // name is read and dropped.
            return !(next.kind == EToken::String || next.kind == EToken::Identifier) || ParseName(lexer, ignored);
        });
    });
}

// CASETYPE [default ADDRESS|none] { VALUE : ADDRESS, ... }
bool CAssembler::ParseSwitches(CAsmLexer& lexer)
{
    auto& switches = m_image->program.switches;
    return ParseList(lexer, '{', '}', [&] {
        SSwitch& record = switches.emplace_back();
        // The switch's index, which the fixups of its text cases use to find it again in Finish.
        const std::size_t number = switches.size() - 1;
        const SToken& typeToken = lexer.Peek();
        if (typeToken.IsWord("int") || typeToken.IsWord("string")) {
            // Other case types can be given by number. The type has to come before the cases, as
            // it decides whether text is allowed in them.
            record.caseType = lexer.Next().text == "int" ? typesyntax::kIntCases : typesyntax::kStringCases;
        } else if (!ParseInt32(lexer, record.caseType)) {
            return false;
        }
        if (lexer.Peek().IsWord("default")) {
            lexer.Next();
            // With "none", as with no default at all, the address keeps its initial value.
            if (lexer.Peek().IsWord("none"))
                lexer.Next();
            else if (!ParseAddress(lexer, record.defaultAddress))
                return false;
        }
        return ParseList(lexer, '{', '}', [&] {
            auto& entry = record.cases.emplace_back();
            if (lexer.Peek().kind == EToken::String) {
                if (record.caseType != typesyntax::kStringCases)
                    return Fail(lexer.Peek(), "a text case needs a string switch");
                // The value stays at its default until Finish puts in the string's index. A string
                // switch also takes a plain number, which is then that index itself.
                m_fixups.push_back({false, true, number, record.cases.size() - 1, lexer.Next().text});
            } else if (!ParseInt32(lexer, entry.first)) {
                return false;
            }
            return Expect(lexer, ':') && ParseAddress(lexer, entry.second);
        });
    });
}

// raw { INT | FLOAT | "text" (with its NUL) | bytes "..." (without), ... }
bool CAssembler::ParseRaw(CAsmLexer& lexer)
{
    SChunk chunk;
    // A raw chunk carries its own bytes and stands apart from the tables, so AddChunk's check for
    // duplicates is not used.
    chunk.isRaw = true;
    auto& raw = chunk.raw;
    const bool ok = ParseList(lexer, '{', '}', [&] {
        const SToken& token = lexer.Peek();
        std::int32_t word = 0;
        if (token.IsWord("bytes")) {
            lexer.Next();
            std::string bytes;
            if (!ParseBytes(lexer, bytes))
                return false;
            raw.insert(raw.end(), bytes.begin(), bytes.end());
            return true;
        }
        // The text "AB" gives the bytes 41 42 00, while bytes "AB" gives 41 42.
        if (token.kind == EToken::String) {
            const std::string text = lexer.Next().text;
            raw.insert(raw.end(), text.begin(), text.end());
            raw.push_back(0);
            return true;
        }
        // Only a number written with a point or an exponent is stored as a float: 1.0 gives 00 00
        // 80 3F, but 1 gives 01 00 00 00.
        if (token.kind == EToken::Float) {
            float real = 0.0f;
            if (!ParseFloat(lexer, real))
                return false;
            word = std::bit_cast<std::int32_t>(real);
        } else if (!ParseInt32(lexer, word)) {
            return false;
        }
        PutWord(raw, static_cast<std::uint32_t>(word));
        return true;
    });
    // Added only once the whole list has been read, at the place in the chunk order where the
    // statement stands.
    if (ok)
        m_image->chunks.push_back(std::move(chunk));
    return ok;
}

// container { magic "AI2" terminator N reserved N expanded N compressed N
//             streamcut N filecut N trailing "bytes" }
bool CAssembler::ParseContainer(CAsmLexer& lexer)
{
    // Fields not named in the text keep the defaults of the container. They may come in any order,
    // without commas, and a repeated field takes its last value.
    SContainer& container = m_image->container;
    if (!Expect(lexer, '{'))
        return false;
    while (!Accept(lexer, '}')) {
        const SToken key = lexer.Next();
        std::int32_t value = 0;
        bool ok = true;
        if (key.IsWord("magic")) {
            ok = ParseBytes(lexer, container.magic);
        } else if (key.IsWord("trailing")) {
            std::string bytes;
            ok = ParseBytes(lexer, bytes);
            container.trailing.assign(bytes.begin(), bytes.end());
        } else if (key.IsWord("terminator")) {
            ok = ParseInt32(lexer, value);
            // Only the low eight bits are kept: 0x101 becomes 1.
            container.terminator = static_cast<std::uint8_t>(value);
        } else if (key.IsWord("reserved")) {
            ok = ParseInt32(lexer, container.reserved);
        } else if (key.IsWord("expanded")) {
            ok = ParseInt32(lexer, value);
            container.expandedSize = value;
        } else if (key.IsWord("compressed")) {
            ok = ParseInt32(lexer, value);
            container.compressedSize = value;
        } else if (key.IsWord("streamcut") || key.IsWord("filecut")) {
            // The sign is checked because the cast below would turn -1 into a huge size.
            ok = ParseInt32(lexer, value) && (value >= 0 || Fail(key, "a cut cannot be negative"));
            (key.text == "streamcut" ? container.streamCut : container.fileCut) = static_cast<std::size_t>(value);
        } else {
            // At the end of the text the missing brace is reported, as there is no field name to
            // quote.
            return Fail(key, key.kind == EToken::End ? "expected '}'" : "unknown container field '" + key.text + "'");
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace ainasm
