#pragma once

#include "data/exfile/ConstantTable.h"
#include "data/exfile/TextToken.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace exfile {

class CEXErrorLog;

// "const" and "#define" begin the statements of constants.
bool StartsConstantStatement(const STextToken& token);

// The constant stage of the text form. "#define" and "const" statements
// (one or more comma-separated definitions of a name and a value) leave the
// token list and fill the constant table; then every name of a constant, in
// the whole list, is replaced by the tokens of its value. Every problem is
// logged; the stage fails when there was any.
class CConstantResolver {
public:
    // The tokens the statements are read from, by position in the list.
    class ISource {
    public:
        // Null past the end. Positions asked never go back before the
        // first token of the statement being read.
        virtual const STextToken* At(std::size_t position) = 0;
        // The token at position stays in the list.
        virtual void Keep(std::size_t position) = 0;
        // Keeps the tokens from position on up to the first that starts a
        // statement, and gives that one's position (the end when none does).
        virtual std::size_t KeepUntilStatement(std::size_t position) = 0;

    protected:
        ~ISource() = default;
    };

    explicit CConstantResolver(CEXErrorLog& log) : m_log(log) {}

    // The whole stage on a finished list.
    bool Resolve(std::vector<STextToken>& tokens);
    // Only the statements: the table is filled and every token that stays is
    // handed to the source; false when any statement was wrong.
    bool ReadStatements(ISource& source);
    const CConstantTable& GetTable() const { return m_table; }
    CConstantTable TakeTable() { return std::move(m_table); }

private:
    struct SStatement {
        std::size_t typeToken;
        bool isDefine;
        bool isString;
    };

    // One definition from the type token or comma at position; on success
    // the position of the first token after it.
    bool ReadConstant(const SStatement& statement, std::size_t& position, int& previous);
    bool ReadConstantValue(const SStatement& statement, std::size_t& position, CConstantTable::CValue& value);
    // Appends to value the primary at position, names replaced by their
    // constants.
    bool ReadPrimary(std::size_t& position, CConstantTable::CValue& value);
    bool AppendConstant(const STextToken& name, CConstantTable::CValue& value);
    const STextToken* At(std::size_t position) const { return m_source->At(position); }
    bool ReplaceNames(std::vector<STextToken>& tokens);

    CEXErrorLog& m_log;
    ISource* m_source = nullptr;
    CConstantTable m_table;
};

} // namespace exfile
