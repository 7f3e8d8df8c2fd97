// The tables of the EX text form: a line of column formats, then a block of
// rows, one row per line.
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXTextAnalyser.h"
#include "data/exfile/TokenList.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <climits>

namespace exfile {

namespace {

// A row ends at ";" or at a line break, whichever comes first. ParseRows skips the ones that
// follow, so a ";" at the end of a line makes no empty row.
bool EndsRow(const STextToken* token)
{
    return token && (token->Is(kTokSemicolon) || token->Is(kTokLineBreak));
}

// Gives kEXNone, without a message, for a token that is not one of the three type words.
int TypeOfWord(const STextToken& word)
{
    if (!word.Is(kTokKeyword))
        return kEXNone;
    if (word.text == "int")
        return kEXInt;
    if (word.text == "float")
        return kEXFloat;
    if (word.text == "string")
        return kEXString;
    return kEXNone;
}

// A column with a default has a type of 1 to 3.
void SetCellDefault(CDefineDataTable::CNewCell cell, const CFormatData& format)
{
    switch (format.GetType()) {
    case kEXInt:
        cell.Assign(format.GetDefaultInt());
        break;
    case kEXFloat:
        cell.Assign(format.GetDefaultFloat());
        break;
    case kEXString:
        cell.Assign(std::string_view(format.GetDefaultString()));
        break;
    default:
        break;
    }
}

} // namespace

bool CEXTextAnalyser::ParseTableDefinition(CTokenList& list, CDefineData& definition)
{
    definition.SetType(kEXTable);
    CDefineDataTable& table = definition.GetTable();
    CFormatDataList& formats = table.GetFormats();
    // The open flag is the one of the part being read, so a "T(" after "@T(" gets past the
    // duplicate check in ParseDefinition and is refused here.
    if (formats.Size() > 0 && !definition.IsOpenForAdditions()) {
        m_log.AddLine(kMsgTableNotOpen);
        return false;
    }
    if (formats.Size() == 0) {
        if (!ParseFormats(list, formats))
            return false;
    } else {
        // A later part of an open table repeats the same columns.
        CFormatDataList repeated;
        // Read into a list of its own: ParseFormats refuses a name or a second key that its list
        // already has, so reading into formats would refuse each repeated column.
        if (!ParseFormats(list, repeated))
            return false;
        if (!formats.Equals(repeated)) {
            m_log.AddLine(kMsgTableFormatMismatch);
            return false;
        }
    }
    // The key index is built last, when the rows of this part are in the table.
    return ParseRows(list, table) && table.BuildKeyIndex(m_log);
}

// Starts on the "(" and reads one column a turn: an optional "key", the type word, the name, an
// optional "=" with a default, then "," or ")". For "(key int id, string s = "x")" the first turn
// ends at the comma, and the second reads the default and ends at ")", where the cursor stays.
bool CEXTextAnalyser::ParseFormats(CTokenList& list, CFormatDataList& formats)
{
    while (true) {
        const STextToken* word = list.Next();
        if (!word) {
            m_log.AddLine(kMsgFormatEndOfFile);
            return false;
        }
        if (!word->Is(kTokKeyword)) {
            m_log.AddError(kMsgBadFormat, word);
            return false;
        }
        const bool key = word->text == "key";
        if (key) {
            word = list.Next();
            if (!word) {
                m_log.AddLine(kMsgKeyNeedsType);
                return false;
            }
        }
        const int type = TypeOfWord(*word);
        const STextToken* name = list.Next();
        if (!name) {
            m_log.AddLine(kMsgFormatNeedsName);
            return false;
        }
        if (!name->Is(kTokName) && !name->Is(kTokString)) {
            m_log.AddError(kMsgFormatNameMissing, name);
            return false;
        }
        if (formats.Contains(name->text)) {
            m_log.AddError(kMsgFormatNameTaken, name);
            return false;
        }
        if (key && formats.HasKey()) {
            m_log.AddError(kMsgSecondKey, name);
            return false;
        }
        CFormatData& format = formats.AddFormat(name->text);
        format.SetKey(key);
        const STextToken* next = list.Next();
        if (!next) {
            m_log.AddLine(kMsgAfterFormatName);
            return false;
        }
        if (next->Is(kTokAssign)) {
            if (key) {
                m_log.AddError(kMsgKeyWithDefault, next);
                return false;
            }
            // Moves from the "=" to the first token of the default, where the value reader expects
            // the cursor.
            if (!list.Next()) {
                m_log.AddLine(kMsgNoDefault);
                return false;
            }
            if (!ReadDefaultValue(format, list, type))
                return false;
            next = list.Next();
            if (!next || (!next->Is(kTokComma) && !next->Is(kTokCloseParen))) {
                m_log.AddError(kMsgFormatSyntax, next);
                return false;
            }
        } else {
            if (!next->Is(kTokComma) && !next->Is(kTokCloseParen)) {
                m_log.AddError(kMsgBadFormat, next);
                return false;
            }
            format.SetType(type);
        }
        if (next->Is(kTokCloseParen))
            return ParseFormatEnd(list, formats, *next);
    }
}

// At least one column must lack a default, so that a row always has something to write: "(int a,
// int b = 2)" passes, "(int a = 1, int b = 2)" does not. The list is never empty here, as
// ParseFormats adds a column before it calls this.
bool CEXTextAnalyser::ParseFormatEnd(CTokenList&, CFormatDataList& formats, const STextToken& close)
{
    const auto& all = formats.GetFormats();
    if (std::all_of(all.begin(), all.end(), [](const CFormatData& format) { return format.HasDefault(); })) {
        m_log.AddError(kMsgAllColumnsDefault, &close);
        return false;
    }
    return true;
}

bool CEXTextAnalyser::ParseRows(CTokenList& list, CDefineDataTable& table)
{
    const STextToken* token = list.Next();
    // Even a table without rows needs a token after it, to show that no "{" follows; the text
    // writer puts "#EOF" there.
    if (!token) {
        m_log.AddLine(kMsgTableNoData);
        return false;
    }
    if (!token->Is(kTokOpenBrace)) {
        // No data block: the token begins the next definition.
        list.Back();
        return true;
    }
    int previousRowLine = INT_MIN;
    while (true) {
        token = list.Next();
        while (token && (EndsRow(token) || token->Is(kTokOpenBrace)))
            token = list.Next();
        if (!token) {
            m_log.AddLine(kMsgTableUnfinished);
            return false;
        }
        if (token->Is(kTokCloseBrace)) {
            if (table.RowCount() == 0) {
                m_log.AddError(kMsgTableNoData, token);
                return false;
            }
            return true;
        }
        // Two rows may not begin on one line, so "1, 2; 3, 4" is refused at the 3. INT_MIN lets
        // the first row through, even on the line of the "{".
        if (token->line == previousRowLine) {
            m_log.AddError(kMsgTooManyValuesOnLine, token);
            return false;
        }
        previousRowLine = token->line;
        bool tableDone = false;
        if (!ParseRow(list, table, tableDone))
            return false;
        // The row has already used up the "}", so looking for another would run into the next
        // definition.
        if (tableDone)
            return true;
    }
}

// Starts on the row's first token, with one cell added for each column passed. With three columns,
// the last defaulting to 5, "1, 2;" reads 1 and 2, meets the ";" at column 1 and has FillDefaults
// add column 2 as 5.
bool CEXTextAnalyser::ParseRow(CTokenList& list, CDefineDataTable& table, bool& tableDone)
{
    const CFormatDataList& formats = table.GetFormats();
    table.AddRow();
    const STextToken* token = list.Current();
    for (int column = 0;; ++column) {
        if (token->Is(kTokCloseBrace)) {
            // The block closed after a ",": the columns left take their
            // defaults, as they do when a row ends early.
            tableDone = true;
            return FillDefaults(table, column, formats.Size(), *token);
        }
        const CFormatData* format = formats.At(column);
        // In "1,,3" the second comma stands where column 1 should be. It also serves as the comma
        // after that cell, so nothing more is read before the step below.
        if (token->Is(kTokComma)) {
            // An empty cell takes its column's default.
            if (!FillDefaults(table, column, column + 1, *token))
                return false;
        } else {
            if (token->Is(kTokString) && (!format || format->GetType() != kEXString)) {
                m_log.AddError(kMsgStringIntoNonString, token);
                return false;
            }
            if (!ReadCellValue(table, token->line, list, format ? format->GetType() : kEXNone))
                return false;
            token = list.Next();
            if (!token) {
                m_log.AddError(kMsgTableSyntax, nullptr);
                return false;
            }
            if (EndsRow(token))
                return FillDefaults(table, column + 1, formats.Size(), *token);
            // This refuses a "}" directly after a value as well: the last row needs a ";", a line
            // break or a "," before the brace.
            if (!token->Is(kTokComma)) {
                m_log.AddError(kMsgTableSyntax, token);
                return false;
            }
        }
        // After a ",": the row may end there, or go on with the next column.
        const STextToken* next = list.Next();
        if (!next) {
            m_log.AddLine(kMsgTableUnfinished);
            return false;
        }
        if (EndsRow(next))
            return FillDefaults(table, column + 1, formats.Size(), *next);
        // A "}" after the last column's comma also comes this way: it is put back, and the row
        // loop closes the block with it.
        if (column + 1 >= formats.Size()) {
            // A value after the last column starts the next row, on this
            // same line, which the row loop refuses.
            list.Back();
            return true;
        }
        token = next;
    }
}

// Cells are appended, so fromColumn must be the number of cells the row already has. An equal
// toColumn adds nothing, which is how a full row ends. Columns count from 0 here but from 1 in the
// message. On failure the cells added so far stay in the row.
bool CEXTextAnalyser::FillDefaults(CDefineDataTable& table, int fromColumn, int toColumn, const STextToken& at)
{
    const CFormatDataList& formats = table.GetFormats();
    for (int column = fromColumn; column < toColumn; ++column) {
        const CFormatData* format = formats.At(column);
        if (!format->HasDefault()) {
            m_log.AddError(FormatString(kMsgCellMissing, column + 1), &at);
            return false;
        }
        SetCellDefault(table.AddCell(at.line), *format);
    }
    return true;
}

} // namespace exfile
