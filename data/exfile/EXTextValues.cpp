// The values of the EX text form: strings, and numbers with an optional
// sign, type word and decibel unit, or expressions in parentheses.
#include "data/exfile/DefineData.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXTextAnalyser.h"
#include "data/exfile/FormatData.h"
#include "data/exfile/TokenList.h"

#include <vector>

namespace exfile {

namespace {

// "db" in any case; asked after every number.
bool IsDecibelUnit(std::string_view word)
{
    // Setting bit 0x20 folds ASCII capitals to small letters: 'D' (0x44) becomes 'd' (0x64). No
    // other character turns into 'd' or 'b' this way.
    return word.size() == 2 && (word[0] | 0x20) == 'd' && (word[1] | 0x20) == 'b';
}

} // namespace

// The value, in the form of the target's kind: int, float or string.
template <class TStore>
void CEXTextAnalyser::StoreValue(const SValue& value, TStore store)
{
    if (value.isString)
        store(std::string_view(value.text));
    else if (value.numeral.IsFloat())
        store(value.numeral.GetFloat());
    else
        store(value.numeral.GetInt());
}

// Reads the whole value before assigning, so a failed read assigns nothing to the target.
// otherPrimary is the message logged for a token that cannot begin a value; forcedType is the kind
// numbers are turned into, and kEXNone leaves them as read.
template <class TTarget>
bool CEXTextAnalyser::ReadInto(TTarget& target, CTokenList& list, const char* otherPrimary, int forcedType)
{
    SValue value;
    if (!ReadValue(list, otherPrimary, forcedType, value))
        return false;
    if (!value.toolVariable.empty())
        target.SetToolVariableName(value.toolVariable);
    StoreValue(value, [&target](auto v) { target.Assign(v); });
    return true;
}

bool CEXTextAnalyser::ReadDefinitionValue(CDefineData& definition, CTokenList& list)
{
    return ReadInto(definition, list, kMsgBadDefinitionValue, kEXNone);
}

bool CEXTextAnalyser::ReadElementValue(CDefineData& element, CTokenList& list)
{
    return ReadInto(element, list, kMsgEmptyArray, kEXNone);
}

bool CEXTextAnalyser::ReadCellValue(CDefineDataTable& table, int line, CTokenList& list, int columnType)
{
    CDefineDataTable::CNewCell cell = table.AddCell(line);
    return ReadInto(cell, list, kMsgBadCellValue, columnType);
}

bool CEXTextAnalyser::ReadDefaultValue(CFormatData& format, CTokenList& list, int type)
{
    SValue value;
    if (!ReadValue(list, kMsgBadDefaultValue, type, value))
        return false;
    if (!value.toolVariable.empty())
        format.SetToolVariableName(value.toolVariable);
    // AssignDefault also sets the format's type and marks the default as present, so the format
    // takes the kind of the value read.
    StoreValue(value, [&format](auto v) { format.AssignDefault(v); });
    return true;
}

bool CEXTextAnalyser::ReadValue(CTokenList& list, const char* otherPrimary, int forcedType, SValue& value)
{
    const STextToken* token = list.Current();
    // Only the first token can give the tool variable's name; a token behind a sign or type word
    // is not asked.
    if (token->text != token->Source())
        value.toolVariable = token->Source();
    // Strings are taken before a sign or type word is looked for, and forcedType does not touch
    // them. Behind a sign, a string ends in the otherPrimary error.
    if (token->Is(kTokString)) {
        value.isString = true;
        value.text = token->text;
        return true;
    }
    bool negate = false;
    if (token->Is(kTokPlus) || token->Is(kTokMinus)) {
        negate = token->Is(kTokMinus);
        token = list.Next();
        if (!token) {
            m_log.AddLine(kMsgSignOnly);
            return false;
        }
    }
    std::string typeWord;
    if (!ReadTypePrefix(typeWord, list))
        return false;
    token = list.Current();
    bool decibels = false;
    if (token->Is(kTokNumber)) {
        value.numeral = CNumeral::FromText(token->text);
        if (value.numeral.GetType() == CNumeral::kNone) {
            m_log.AddError(kMsgNumberConversion, token);
            return false;
        }
        // Looks one token ahead for the unit and steps back when it is something else, so that the
        // list is left on the value's last token and the caller still sees what follows.
        const STextToken* unit = list.Next();
        decibels = unit && IsDecibelUnit(unit->text);
        if (!decibels)
            list.Back();
    } else if (token->Is(kTokOpenParen)) {
        if (!EvaluateExpression(value.numeral, list))
            return false;
    } else {
        m_log.AddError(otherPrimary, token);
        return false;
    }
    // The order matters. The sign goes on before the decibel conversion, so "-6 db" converts -6
    // instead of negating a converted 6. forcedType comes last, so it decides the kind whatever
    // the type word or unit made of the number.
    if (negate)
        value.numeral.Negate();
    ApplyNumeralType(value.numeral, typeWord);
    if (decibels)
        value.numeral.ApplyDecibels();
    if (forcedType == kEXInt)
        value.numeral.MakeInt();
    else if (forcedType == kEXFloat)
        value.numeral.MakeFloat();
    return true;
}

// Without a type word this succeeds with typeWord empty and the list unmoved. After one, the list
// stands on the next token, which is known to exist, so ReadValue uses it without a null check.
bool CEXTextAnalyser::ReadTypePrefix(std::string& typeWord, CTokenList& list)
{
    const STextToken* keyword = list.Current();
    typeWord.clear();
    if (!keyword->Is(kTokKeyword))
        return true;
    if (keyword->text == "string" || keyword->text == "key") {
        m_log.AddError(kMsgNoStringCast, keyword);
        return false;
    }
    typeWord = keyword->text;
    if (!list.Next()) {
        m_log.AddError(kMsgTypeOnly, keyword);
        return false;
    }
    return true;
}

// Gathers the tokens from the opening parenthesis to its match and evaluates them together. In
// "(1+(2*3))" the depth goes 1, 2, 1, 0, and the list is left on the last parenthesis.
bool CEXTextAnalyser::EvaluateExpression(CNumeral& result, CTokenList& list)
{
    const STextToken* open = list.Current();
    std::vector<const STextToken*>& tokens = m_expressionTokens;
    tokens.clear();
    int depth = 0;
    for (const STextToken* token = open;; token = list.Next()) {
        if (!token) {
            m_log.AddError(kMsgExpressionSyntax, open);
            return false;
        }
        tokens.push_back(token);
        if (token->Is(kTokOpenParen))
            ++depth;
        else if (token->Is(kTokCloseParen) && --depth == 0)
            break;
    }
    CReversePolishNotation& expression = m_expression;
    if (!expression.Convert(tokens) || !expression.Evaluate(result)) {
        m_log.AddError(kMsgExpressionFailed, tokens.back());
        return false;
    }
    return true;
}

} // namespace exfile
