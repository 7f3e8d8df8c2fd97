// The statements that only feed the debug information file: the authoring
// tool's constants and the debug statement with its explicit tables and
// damage.
#include "tools/ainasm/Assembler.h"

#include "vm/tarnvm/ObjType.h"

namespace ainasm {

namespace {

// These codes travel in SAsmConstant::code. AddConstantTables later picks a constant's table by
// them, and the constant's variable record gets the same code as its type.
constexpr std::int32_t kIntCode = tarnvm::typecode::Int;
constexpr std::int32_t kFloatCode = tarnvm::typecode::Float;
constexpr std::int32_t kStringCode = tarnvm::typecode::String;
constexpr std::int32_t kBoolCode = tarnvm::typecode::Bool;

} // namespace

// constants { int NAME = 1, float NAME = 1.5, string NAME = "text", bool NAME = 1, ... }
bool CAssembler::ParseConstants(CAsmLexer& lexer)
{
    // ParseList calls the lambda once per entry and deals with the braces and commas. An empty
    // list is accepted, and so is a comma before the closing brace.
    return ParseList(lexer, '{', '}', [&] {
        const SToken typeToken = lexer.Next();
        SAsmConstant constant;
        // The line of the type word counts, so an entry spread over several lines is recorded
        // where it starts.
        constant.line = typeToken.line;
        if (typeToken.IsWord("int"))
            constant.code = kIntCode;
        else if (typeToken.IsWord("float"))
            constant.code = kFloatCode;
        else if (typeToken.IsWord("string"))
            constant.code = kStringCode;
        else if (typeToken.IsWord("bool"))
            constant.code = kBoolCode;
        else
            return Fail(typeToken, "expected int, float, string or bool");
        if (!ParseName(lexer, constant.name) || !Expect(lexer, '='))
            return false;
        // Integers and bools share the last branch and the field intValue; only the code keeps
        // them apart afterwards.
        bool ok = true;
        if (constant.code == kFloatCode)
            ok = ParseFloat(lexer, constant.floatValue);
        else if (constant.code == kStringCode)
            ok = ParseBytes(lexer, constant.stringValue);
        else
            ok = ParseInt32(lexer, constant.intValue);
        // A constant reaches the image only once its value has parsed; entries read before a
        // failing one stay there.
        if (ok)
            m_image->debug.constants.push_back(std::move(constant));
        return ok;
    });
}

bool CAssembler::ParseLineTable(CAsmLexer& lexer, std::vector<std::int32_t>& lines)
{
    // An entry's position is its line, counted from 0, and its value is a code offset. Entries are
    // appended, so the caller has to pass an empty vector to get just this table.
    return ParseList(lexer, '{', '}', [&] {
        std::int32_t offset = 0;
        if (!ParseInt32(lexer, offset))
            return false;
        lines.push_back(offset);
        return true;
    });
}

// debug { version N  lines { ... }  linecount N  notext
//         file "NAME" [text "..."] [lines { ... }]
//         magic "..." keytag "..." secondtag "..." filecount N
//         compressed N expanded N bodycut N filecut N bodytrailing "..." trailing "..." }
bool CAssembler::ParseDebug(CAsmLexer& lexer)
{
    SAsmDebug& debug = m_image->debug;
    SDebugDamage& damage = debug.damage;
    if (!Expect(lexer, '{'))
        return false;
    // Fields may come in any order. A repeated single field overwrites the earlier value, while
    // each file adds a record.
    while (!Accept(lexer, '}')) {
        const SToken key = lexer.Next();
        std::int32_t value = 0;
        std::string bytes;
        bool ok = true;
        // The helpers report through ok instead of returning a result. They may store a value even
        // after a failed parse, but the test of ok below the chain then ends the statement.
        const auto readInt = [&](std::optional<std::int32_t>& field) {
            ok = ParseInt32(lexer, value);
            field = value;
        };
        // The sign is tested because the field is unsigned: -1 would become the largest size, and
        // the writer, which cuts only below the actual size, would then cut nothing.
        const auto readCut = [&](std::optional<std::size_t>& field) {
            ok = ParseInt32(lexer, value) && (value >= 0 || Fail(key, "a cut cannot be negative"));
            field = static_cast<std::size_t>(value);
        };
        const auto readBytes = [&](std::vector<std::uint8_t>& field) {
            ok = ParseBytes(lexer, bytes);
            field.assign(bytes.begin(), bytes.end());
        };
        if (key.IsWord("version")) {
            readInt(debug.version);
        } else if (key.IsWord("lines")) {
            // emplace() starts a fresh table and marks it as given, so even an empty list replaces
            // the computed table, and a second list replaces the first.
            ok = ParseLineTable(lexer, debug.lines.emplace());
        } else if (key.IsWord("linecount")) {
            readInt(debug.lineCount);
        } else if (key.IsWord("notext")) {
            debug.noText = true;
        } else if (key.IsWord("file")) {
            // The optional parts have a fixed order, text before lines. A lines list directly
            // after a file's name or text goes to that file and not to the program's own table, so
            // the latter has to stand elsewhere, for instance before the first file.
            SDebugSourceFile& file = debug.moreFiles.emplace_back();
            ok = ParseBytes(lexer, file.name);
            // The comma expression first consumes the keyword that was only peeked at, then parses
            // its value.
            if (ok && lexer.Peek().IsWord("text"))
                ok = (lexer.Next(), ParseBytes(lexer, file.text));
            if (ok && lexer.Peek().IsWord("lines"))
                ok = (lexer.Next(), ParseLineTable(lexer, file.lines));
        } else if (key.IsWord("magic")) {
            ok = ParseBytes(lexer, damage.magic);
        } else if (key.IsWord("keytag")) {
            ok = ParseBytes(lexer, damage.keyTag);
        } else if (key.IsWord("secondtag")) {
            ok = ParseBytes(lexer, damage.secondTag);
        } else if (key.IsWord("filecount")) {
            readInt(damage.fileCountCheck);
        } else if (key.IsWord("compressed")) {
            readInt(damage.compressedSize);
        } else if (key.IsWord("expanded")) {
            readInt(damage.bodySize);
        } else if (key.IsWord("bodycut")) {
            readCut(damage.bodyCut);
        } else if (key.IsWord("filecut")) {
            readCut(damage.fileCut);
        } else if (key.IsWord("bodytrailing")) {
            readBytes(damage.bodyTrailing);
        } else if (key.IsWord("trailing")) {
            readBytes(damage.trailing);
        } else {
            // The end of the input also lands here, which stops the loop when the closing brace is
            // absent.
            return Fail(key, key.kind == EToken::End ? "expected '}'" : "unknown debug field '" + key.text + "'");
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace ainasm
