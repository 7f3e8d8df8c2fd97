/*
 * Takes constant definitions out of a token list and puts their values where their names stand.
 * Resolve lets ReadStatements run over the whole list first, which closes the gaps in place
 * through CListSource and fills the table; only then does ReplaceNames write the values in. A name
 * in the remaining text may therefore stand before its definition, while a name inside a
 * constant's value must already be defined. The readers below ReadStatements share its source and
 * pass a position along, which on failure tells where reading resumes.
 */
#include "data/exfile/ConstantResolver.h"

#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"

#include <algorithm>
#include <utility>

namespace exfile {

namespace {

// The line is 0 because CConstantTable::Expand gives every token the line of the place where the
// constant is used; the -1 marks a token rather than a reference.
CConstantTable::SPiece MadeUp(const char* text, int kind)
{
    return {STextToken(text, kind, 0), -1};
}

bool IsConstantType(const STextToken* token)
{
    return token && token->Is(kTokKeyword) &&
           (token->text == "int" || token->text == "float" || token->text == "string");
}

} // namespace

bool StartsConstantStatement(const STextToken& token)
{
    return (token.Is(kTokKeyword) && token.text == "const") || (token.Is(kTokDirective) && token.text == "#define");
}

namespace {

// A finished list; the tokens that stay move up in place: reading is always
// ahead of writing, and statements read only forward.
class CListSource final : public CConstantResolver::ISource {
public:
    explicit CListSource(std::vector<STextToken>& tokens) : m_tokens(tokens) {}

    const STextToken* At(std::size_t position) override
    {
        return position < m_tokens.size() ? &m_tokens[position] : nullptr;
    }
    // Must be called with rising positions, so that m_kept never passes position and no unread
    // token is overwritten. Until the first token is dropped both are equal and nothing is copied.
    void Keep(std::size_t position) override
    {
        if (m_kept != position)
            m_tokens[m_kept] = m_tokens[position];
        ++m_kept;
    }
    std::size_t KeepUntilStatement(std::size_t position) override
    {
        for (; position < m_tokens.size() && !StartsConstantStatement(m_tokens[position]); ++position)
            Keep(position);
        return position;
    }
    std::size_t KeptCount() const { return m_kept; }

private:
    std::vector<STextToken>& m_tokens;
    std::size_t m_kept = 0;
};

} // namespace

bool CConstantResolver::Resolve(std::vector<STextToken>& tokens)
{
    if (std::none_of(tokens.begin(), tokens.end(), StartsConstantStatement))
        return true;
    CListSource source(tokens);
    // On failure the list still has its old length, with leftover tokens at its end, so the caller
    // cannot go on with it.
    if (!ReadStatements(source))
        return false;
    tokens.resize(source.KeptCount());
    return ReplaceNames(tokens);
}

// Goes on after a wrong statement so that one run logs as many problems as it can. The source is
// borrowed for this call alone, and At works only while it is set.
bool CConstantResolver::ReadStatements(ISource& source)
{
    m_source = &source;
    bool failed = false;
    std::size_t i = 0;
    while (true) {
        i = source.KeepUntilStatement(i);
        const STextToken* token = At(i);
        if (!token)
            break;
        SStatement statement{};
        if (token->Is(kTokDirective)) {
            statement = {i, true, false};
        } else {
            // The "const" leaves the list whatever follows it.
            const STextToken* type = At(++i);
            if (!IsConstantType(type)) {
                m_log.AddError(kMsgConstNeedsType, type);
                failed = true;
                if (type)
                    source.Keep(i++);
                continue;
            }
            statement = {i, false, type->text == "string"};
        }
        // ReadConstant starts at the token after position, so a "#define", a type and a comma all
        // serve equally as the starting point. Nothing is kept during a statement, which leaves
        // the type token intact for each of its constants.
        std::size_t position = statement.typeToken;
        // Starts anew for each statement, so automatic values never continue from the statement
        // before.
        int previous = -1;
        while (true) {
            if (!ReadConstant(statement, position, previous)) {
                m_log.AddError(kMsgBadConstant, At(statement.typeToken));
                failed = true;
                // Skips the token that could not be read. Since a failed position always lies
                // behind the type token, the loop moves forward and ends.
                i = position + 1;
                break;
            }
            const STextToken* after = At(position);
            if (!after || !after->Is(kTokComma)) {
                i = position;
                break;
            }
        }
    }
    m_source = nullptr;
    return !failed;
}

bool CConstantResolver::ReadConstant(const SStatement& statement, std::size_t& position, int& previous)
{
    const std::size_t nameAt = position + 1;
    const STextToken* name = At(nameAt);
    if (!name || !name->Is(kTokName)) {
        position = nameAt;
        return false;
    }
    CConstantTable::CValue value;
    std::size_t end = nameAt + 1;
    const STextToken* assign = At(end);
    if (assign && assign->Is(kTokAssign)) {
        ++end;
        if (!ReadConstantValue(statement, end, value)) {
            position = end;
            return false;
        }
    } else if (statement.isString) {
        m_log.AddError(kMsgConstStringNeedsValue, name);
        position = nameAt;
        // With "const int A = 5, B", A is stored as int ( 5 ) and B as ( A + 1 ), where A is a
        // reference. B expands to ( int ( 5 ) + 1 ), which is 8 tokens, and needs no type of its
        // own because the first value brings it.
        return false;
    } else if (previous < 0) {
        // Automatic values count up from 0 through the statement.
        if (!statement.isDefine)
            value.push_back({*At(statement.typeToken), -1});
        value.push_back(MadeUp("(", kTokOpenParen));
        value.push_back(MadeUp("0", kTokNumber));
        value.push_back(MadeUp(")", kTokCloseParen));
    } else {
        value.push_back(MadeUp("(", kTokOpenParen));
        value.push_back({STextToken(), previous});
        value.push_back(MadeUp("+", kTokPlus));
        value.push_back(MadeUp("1", kTokNumber));
        value.push_back(MadeUp(")", kTokCloseParen));
    }
    if (const STextToken* semicolon = At(end); semicolon && semicolon->Is(kTokSemicolon))
        ++end;
    // The value is stored before its name is defined, so a constant cannot refer to itself and
    // references always point to earlier values.
    const int id = m_table.AddValue(std::move(value));
    if (id < 0) {
        m_log.AddError(kMsgConstantTooLarge, name);
        position = nameAt;
        return false;
    }
    m_table.Define(name->text, id);
    // Counting follows the value just read even when the name was taken. In "const int A = 5, A =
    // 9, B", A stays 5 but B is 9 + 1.
    previous = id;
    position = end;
    return true;
}

// A number becomes a cast in parentheses, so that it stays one unit wherever it is inserted:
// "const int A = -float(2)" is stored as int ( - float ( 2 ) ). A "#define" gets the parentheses
// without the type, and a string is stored as its single token.
bool CConstantResolver::ReadConstantValue(const SStatement& statement, std::size_t& position,
                                          CConstantTable::CValue& value)
{
    const STextToken* first = At(position);
    if (!first)
        return false;
    if (first->Is(kTokString)) {
        if (!statement.isDefine && !statement.isString) {
            m_log.AddError(kMsgStringOnlyInStringConst, first);
            return false;
        }
        value.push_back({*first, -1});
        ++position;
        return true;
    }
    if (statement.isString) {
        m_log.AddError(kMsgConstStringNeedsString, first);
        return false;
    }
    if (!statement.isDefine)
        value.push_back({*At(statement.typeToken), -1});
    value.push_back(MadeUp("(", kTokOpenParen));
    if (first->Is(kTokPlus) || first->Is(kTokMinus))
        value.push_back({*At(position++), -1});
    if (const STextToken* keyword = At(position); keyword && keyword->Is(kTokKeyword))
        value.push_back({*At(position++), -1});
    if (!ReadPrimary(position, value))
        return false;
    value.push_back(MadeUp(")", kTokCloseParen));
    return true;
}

// Without parentheses only one number or name is taken. A sum has to be written (1 + 2); from a
// bare 1 + 2 the value is 1, and the rest stays in the list as ordinary tokens.
bool CConstantResolver::ReadPrimary(std::size_t& position, CConstantTable::CValue& value)
{
    const STextToken* primary = At(position);
    if (!primary)
        return false;
    if (primary->Is(kTokNumber)) {
        value.push_back({*primary, -1});
        ++position;
        return true;
    }
    if (primary->Is(kTokName)) {
        if (!AppendConstant(*primary, value))
            return false;
        ++position;
        return true;
    }
    if (!primary->Is(kTokOpenParen))
        return false;
    int depth = 0;
    // Copies up to the matching parenthesis, both ends included. Running out of tokens first is a
    // failure.
    for (const STextToken* token = primary; token; token = At(++position)) {
        if (token->Is(kTokOpenParen))
            ++depth;
        else if (token->Is(kTokCloseParen))
            --depth;
        if (token->Is(kTokName)) {
            if (!AppendConstant(*token, value))
                return false;
        } else {
            value.push_back({*token, -1});
        }
        if (depth == 0) {
            ++position;
            return true;
        }
    }
    return false;
}

bool CConstantResolver::AppendConstant(const STextToken& name, CConstantTable::CValue& value)
{
    const int id = m_table.Find(name.text);
    if (id < 0) {
        m_log.AddError(kMsgUndefinedConstant, &name);
        return false;
    }
    // The empty token is a placeholder: a piece with a reference of 0 or more is never read for
    // its token.
    value.push_back({STextToken(), id});
    return true;
}

// Inserted tokens are not searched again, since names inside values were already turned into
// references by AppendConstant.
bool CConstantResolver::ReplaceNames(std::vector<STextToken>& tokens)
{
    if (m_table.IsEmpty())
        return true;
    // The size is known before anything is copied, so an explosive text is
    // refused without the memory it asks for.
    std::vector<int> constants(tokens.size(), -1);
    std::uint64_t total = 0;
    bool replacing = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Is(kTokName))
            constants[i] = m_table.Find(tokens[i].text);
        replacing = replacing || constants[i] >= 0;
        total += constants[i] >= 0 ? m_table.GetExpandedSize(constants[i]) : 1;
        if (total > kMaxEXTextTokens) {
            m_log.AddLine(kMsgConstantTooLarge);
            return false;
        }
    }
    if (!replacing)
        return true;
    // Filled from the back, so that every token moves once and no second
    // list is needed.
    std::size_t read = tokens.size();
    // Every stored value has at least one token, so the list never shrinks here and write never
    // falls below read. For "x = A ;" with A as int ( 5 ), 4 tokens become 7: the semicolon moves
    // from 3 to 6, A fills 2 to 5, and the first two stay.
    std::size_t write = static_cast<std::size_t>(total);
    tokens.resize(write);
    std::vector<STextToken> value;
    while (read > 0) {
        STextToken& token = tokens[--read];
        if (constants[read] < 0) {
            // The front part may not move at all.
            if (--write != read)
                tokens[write] = std::move(token);
            continue;
        }
        value.clear();
        // The line must be taken from the token before the loop below, which may overwrite that
        // very token.
        m_table.Expand(constants[read], token.line, value);
        for (auto it = value.rbegin(); it != value.rend(); ++it)
            tokens[--write] = std::move(*it);
    }
    return true;
}

} // namespace exfile
