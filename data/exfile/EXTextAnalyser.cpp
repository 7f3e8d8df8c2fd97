/*
 * Turns EX text into a set of definitions by recursive descent over one token list. The list is
 * loaded, then prepared, and the definition loop hands each name to the value, tree or table
 * parser that the token after it calls for. The parsers share the list's cursor: each starts on
 * the token that chose it and must stop on the last token it used, because its caller moves on
 * with Next. A failure returns false through all levels, and callers on the way may add a message
 * of their own.
 */
#include "data/exfile/EXTextAnalyser.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/TokenList.h"
#include "foundation/formatter/FormatString.h"

#include <vector>

namespace exfile {

namespace {

// Null counts as no match, so callers can pass on what Next gave them without a check.
bool IsNameOrString(const STextToken* token)
{
    return token && (token->Is(kTokName) || token->Is(kTokString));
}

} // namespace

bool CEXTextAnalyser::AnalyseFile(std::string_view path, CDefineDataFactory& definitions, IDebugFile* debugFile)
{
    CTokenList list(m_log);
    return list.LoadFile(path) && RunStages(list, definitions, debugFile);
}

bool CEXTextAnalyser::AnalyseText(const std::uint8_t* bytes, std::size_t size, CDefineDataFactory& definitions,
                                  IDebugFile* debugFile)
{
    CTokenList list(m_log);
    list.LoadText(bytes, size);
    return RunStages(list, definitions, debugFile);
}

bool CEXTextAnalyser::RunStages(CTokenList& list, CDefineDataFactory& definitions, IDebugFile* debugFile)
{
    return list.Prepare(debugFile) && ParseDefinitions(list, definitions);
}

bool CEXTextAnalyser::ParseDefinitions(CTokenList& list, CDefineDataFactory& definitions)
{
    // Each turn begins on a directive or on the first token of a definition. A parser that stopped
    // one token late would make Next skip the start of the following definition.
    for (const STextToken* token = list.Current(); token; token = list.Next()) {
        // Nothing before a definition is read again.
        list.ForgetPassed();
        if (token->Is(kTokDirective)) {
            // A game name is passed over with the token after it.
            if (token->text == "#gamename")
                list.Next();
            continue;
        }
        if (!ParseDefinition(list, definitions))
            return false;
    }
    return true;
}

bool CEXTextAnalyser::ParseDefinition(CTokenList& list, CDefineDataFactory& definitions)
{
    const STextToken* name = list.Current();
    const bool open = name->Is(kTokAt);
    if (open)
        name = list.Next();
    if (!IsNameOrString(name)) {
        m_log.AddError(kMsgDefinitionNeedsName, name);
        return false;
    }
    if (name->text.find('.') != std::string::npos) {
        m_log.AddError(kMsgDefinitionNameHasDot, name);
        return false;
    }
    const STextToken* body = list.Next();
    if (!body) {
        m_log.AddError(kMsgNothingAfterName, name);
        return false;
    }
    const bool isTable = body->Is(kTokOpenParen);
    const bool isTree = body->Is(kTokAsterisk);
    if (open && !isTable && !isTree) {
        m_log.AddError(kMsgOpenOnlyTablesAndTrees, name);
        return false;
    }
    // A name may come back only while it is open and of the same kind: after "@T(" another "@T("
    // goes on with the table, "@T *" is a type mismatch, and a second "x = 1" is a duplicate.
    if (const CDefineData* existing = definitions.Find(name->text)) {
        if (!existing->IsOpenForAdditions()) {
            m_log.AddError(kMsgDuplicateDefinition, name);
            return false;
        }
        if (!(isTable && existing->GetType() == kEXTable) && !(isTree && existing->GetType() == kEXTree)) {
            m_log.AddError(kMsgOpenTypeMismatch, name);
            return false;
        }
    }
    // The name checks come first, so a refused name adds nothing to the set. A body that fails
    // after this point leaves its definition behind.
    CDefineData& definition = definitions.GetOrCreate(name->text, body->line);
    // Set before the body is parsed, since the table and tree parsers read this flag to decide how
    // to treat what the name already holds.
    definition.SetOpenForAdditions(open);
    if (body->Is(kTokAssign)) {
        if (ParseValueDefinition(list, definition))
            return true;
        m_log.AddError(kMsgDefinitionFailed, name);
    } else if (isTable) {
        if (ParseTableDefinition(list, definition))
            return true;
        m_log.AddError(kMsgTableFailed, name);
    } else if (isTree) {
        if (ParseTreeDefinition(list, definition))
            return true;
        m_log.AddError(kMsgTreeFailed, name);
    } else {
        m_log.AddError(kMsgBadTokenAfterName, name);
    }
    return false;
}

bool CEXTextAnalyser::ParseValueDefinition(CTokenList& list, CDefineData& definition)
{
    const STextToken* first = list.Next();
    if (!first) {
        m_log.AddLine(kMsgEndsAtAssign);
        return false;
    }
    if (first->Is(kTokOpenBracket))
        return ParseArray(list, definition);
    return ReadDefinitionValue(definition, list);
}

bool CEXTextAnalyser::ParseArray(CTokenList& list, CDefineData& definition)
{
    // Kept for the messages: an array that never closes is reported at its "[", not where the text
    // ran out.
    const STextToken& open = *list.Current();
    CDefineDataArray& array = definition.GetArray();
    while (true) {
        const STextToken* token = list.Next();
        if (!token) {
            m_log.AddError(kMsgBadArray, &open);
            return false;
        }
        // A "]" here follows either a comma or the "[" itself: "[1, 2,]" gives two elements, while
        // "[]" falls to the size check below and is refused.
        if (!token->Is(kTokCloseBracket)) {
            if (!ReadElementValue(array.AddElement(token->line), list))
                return false;
            token = list.Next();
            if (!token) {
                m_log.AddError(kMsgBadArray, &open);
                return false;
            }
            if (token->Is(kTokComma))
                continue;
            if (!token->Is(kTokCloseBracket)) {
                m_log.AddError(kMsgArrayNeedsClose, &open);
                return false;
            }
        }
        if (array.Size() == 0) {
            m_log.AddError(kMsgEmptyArray, &open);
            return false;
        }
        definition.SetType(kEXArray);
        return true;
    }
}

bool CEXTextAnalyser::ParseTreeDefinition(CTokenList& list, CDefineData& definition)
{
    definition.SetType(kEXTree);
    if (!definition.IsOpenForAdditions())
        return ParseTreeNodes(list, definition.GetOrCreateTree());
    // An open tree's part is read on its own and then merged in.
    CDefineDataTree part(definition.GetName());
    // A part that fails here has not touched the definition's own tree, which only Merge changes.
    if (!ParseTreeNodes(list, part))
        return false;
    std::string errors;
    if (definition.GetOrCreateTree().Merge(part, errors))
        return true;
    m_log.AddLine(errors + FormatString(kMsgTreeMergeFailed, definition.GetName().c_str()));
    return false;
}

// Each turn reads one node; the number of "*" is its level, and its parent is the last node read
// one level up. For "*A **B **C *D", path holds start, A, B when C comes with level 2: C goes
// under path[1], which is A, and the resize to 2 drops B. D has level 1 and goes under start.
bool CEXTextAnalyser::ParseTreeNodes(CTokenList& list, CDefineDataTree& start)
{
    // The last node read at each level, the start node at level 0.
    std::vector<CDefineDataTree*> path{&start};
    const STextToken* token = list.Current();
    while (true) {
        std::size_t level = 0;
        for (; token && token->Is(kTokAsterisk); token = list.Next())
            ++level;
        if (!token) {
            m_log.AddLine(kMsgTreeLevelFailed);
            return false;
        }
        const std::size_t previousLevel = path.size() - 1;
        // Each turn starts on a "*", so level is at least 1; with this check path[level - 1] is in
        // range. After a node at level 1 the next may be at level 1 or 2, not 3.
        if (level > previousLevel + 1) {
            m_log.AddError(kMsgTreeLevelJump, token);
            return false;
        }
        if (level > static_cast<std::size_t>(kMaxEXTreeLevels)) {
            m_log.AddError(kMsgTreeTooDeep, token);
            return false;
        }
        if (!IsNameOrString(token)) {
            m_log.AddError(kMsgTreeNodeNeedsName, token);
            return false;
        }
        // Only the last node needs this check: the nodes above it in path have already taken a
        // child.
        if (level == previousLevel + 1 && path.back()->GetValue()) {
            m_log.AddError(kMsgTreeValueHasChildren, token);
            return false;
        }
        CDefineDataTree& parent = *path[level - 1];
        if (parent.HasChild(token->text)) {
            m_log.AddError(kMsgTreeNodeNameTaken, token);
            return false;
        }
        path.resize(level);
        path.push_back(&parent.AddChild(token->text));
        token = list.Next();
        if (!token)
            return true;
        if (token->Is(kTokAssign) || token->Is(kTokOpenParen)) {
            if (!ParseNodeData(list, *path.back(), *token))
                return false;
            token = list.Next();
            if (!token)
                return true;
        }
        if (!token->Is(kTokAsterisk)) {
            // The token begins the next definition.
            list.Back();
            return true;
        }
    }
}

// A node's data is a definition of its own, so the parsers for named definitions serve here too,
// with the cursor on mark as they expect. They move the cursor on, so the message is placed by
// mark.
bool CEXTextAnalyser::ParseNodeData(CTokenList& list, CDefineDataTree& node, const STextToken& mark)
{
    CDefineData& value = node.GetOrCreateValue(mark.line);
    if (mark.Is(kTokAssign)) {
        if (ParseValueDefinition(list, value))
            return true;
        m_log.AddError(kMsgRightSideFailed, &mark);
    } else {
        if (ParseTableDefinition(list, value))
            return true;
        m_log.AddError(kMsgTableFailed, &mark);
    }
    return false;
}

} // namespace exfile
