#pragma once

#include "data/exfile/Numeral.h"
#include "data/exfile/ReversePolishNotation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IDebugFile;

namespace exfile {

class CDefineData;
class CDefineDataFactory;
class CDefineDataTable;
class CDefineDataTree;
class CEXErrorLog;
class CFormatData;
class CFormatDataList;
class CTokenList;
struct STextToken;

// Reads the EX text form into a definition set: tokens, included files,
// constants and the authoring tool's constants (through the debug
// information, when there is one), then the definitions: values, arrays,
// tables and trees. Stops at the first error, which the log holds.
class CEXTextAnalyser {
public:
    explicit CEXTextAnalyser(CEXErrorLog& log) : m_log(log) {}

    bool AnalyseFile(std::string_view path, CDefineDataFactory& definitions, IDebugFile* debugFile);
    bool AnalyseText(const std::uint8_t* bytes, std::size_t size, CDefineDataFactory& definitions,
                     IDebugFile* debugFile);

    // The last stage: every definition of the finished token list.
    bool ParseDefinitions(CTokenList& list, CDefineDataFactory& definitions);

private:
    // A value as read, before it is given to its target.
    struct SValue {
        bool isString = false;
        std::string text;
        CNumeral numeral;
        // The authoring tool's constant the value came from, if any.
        std::string toolVariable;
    };

    bool RunStages(CTokenList& list, CDefineDataFactory& definitions, IDebugFile* debugFile);

    bool ParseDefinition(CTokenList& list, CDefineDataFactory& definitions);
    bool ParseValueDefinition(CTokenList& list, CDefineData& definition);
    bool ParseArray(CTokenList& list, CDefineData& definition);
    bool ParseTreeDefinition(CTokenList& list, CDefineData& definition);
    bool ParseTreeNodes(CTokenList& list, CDefineDataTree& start);
    bool ParseNodeData(CTokenList& list, CDefineDataTree& node, const STextToken& mark);

    bool ParseTableDefinition(CTokenList& list, CDefineData& definition);
    bool ParseFormats(CTokenList& list, CFormatDataList& formats);
    bool ParseFormatEnd(CTokenList& list, CFormatDataList& formats, const STextToken& close);
    bool ParseRows(CTokenList& list, CDefineDataTable& table);
    bool ParseRow(CTokenList& list, CDefineDataTable& table, bool& tableDone);
    // Cells of the columns from .. to - 1 of the last row, with the columns'
    // defaults; the message names the first column without one.
    bool FillDefaults(CDefineDataTable& table, int fromColumn, int toColumn, const STextToken& at);

    bool ReadDefinitionValue(CDefineData& definition, CTokenList& list);
    bool ReadDefaultValue(CFormatData& format, CTokenList& list, int type);
    // Into a new cell at the end of the table's last row.
    bool ReadCellValue(CDefineDataTable& table, int line, CTokenList& list, int columnType);
    bool ReadElementValue(CDefineData& element, CTokenList& list);
    // The value under the cursor; otherPrimary is the reader's message for a
    // token that can start no value; forcedType (1 or 2) makes the number
    // that type.
    bool ReadValue(CTokenList& list, const char* otherPrimary, int forcedType, SValue& value);
    bool ReadTypePrefix(std::string& typeWord, CTokenList& list);
    bool EvaluateExpression(CNumeral& result, CTokenList& list);
    // Into a definition, or a table's new cell.
    template <class TTarget>
    bool ReadInto(TTarget& target, CTokenList& list, const char* otherPrimary, int forcedType);
    template <class TStore>
    static void StoreValue(const SValue& value, TStore store);

    CEXErrorLog& m_log;
    // Room for one expression at a time, kept from one to the next: a table
    // may hold an expression in every row.
    std::vector<const STextToken*> m_expressionTokens;
    CReversePolishNotation m_expression;
};

} // namespace exfile
