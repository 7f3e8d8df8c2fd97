#pragma once

#include "data/exfile/ConstantTable.h"
#include "data/exfile/TextToken.h"

#include <cstddef>
#include <vector>

namespace exfile {

class CEXErrorLog;

// The constant stage of the text form. "#define" and "const" statements
// (one or more comma-separated definitions of a name and a value) leave the
// token list and fill the constant table; then every name of a constant, in
// the whole list, is replaced by the tokens of its value. Every problem is
// logged; the stage fails when there was any.
class CConstantResolver {
public:
    CConstantResolver(std::vector<STextToken>& tokens, CEXErrorLog& log) : m_tokens(tokens), m_log(log) {}

    bool Resolve();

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
    const STextToken* At(std::size_t position) const;
    bool ReplaceNames();

    std::vector<STextToken>& m_tokens;
    CEXErrorLog& m_log;
    CConstantTable m_table;
};

} // namespace exfile
