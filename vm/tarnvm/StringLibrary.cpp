/*
 * Runs a script string method picked by number: the string page is found from argument 0, its text
 * is copied, and the copy goes to the text or regular expression helpers, whose answer is wrapped
 * as a CHLLValue. Only functions 5 to 8 write back to the page, and 15, 16 and 18 fill an array
 * page given as argument 1. The numbers are the contract with the caller, so the switches here
 * must agree on which number means what and which kind of value it gives.
 */
#include "vm/tarnvm/StringLibrary.h"

#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"
#include "vm/tarnvm/ScriptRegex.h"
#include "vm/tarnvm/ScriptText.h"

#include <string>

namespace tarnvm {

namespace {

using Arguments = std::vector<CHLLArg>;
using EResult = CScriptRegex::EResult;
namespace text = scripttext;

// Call turns away larger numbers first, so the default branch of its switch is reached by 35
// alone. A new function needs this raised and a case of its own there and in ResultWithoutString.
constexpr unsigned kLastFunction = 35;

// The groups of the first match (or of the whole text) into the array, the
// whole match first; without a match the array is emptied. A failed search
// leaves it alone.
bool StoreGroups(const std::string& subject, const Arguments* args, bool whole)
{
    IVMArray* groups = GetHLLArg(args, 1).GetArrayPage();
    if (!groups)
        return false;
    // For functions 15 and 18 the pattern is argument 2, because argument 1 is the array; the
    // functions that only answer yes or no take it from argument 1.
    CScriptRegex regex(GetHLLArg(args, 2).GetString());
    std::vector<std::string> found;
    const EResult result = whole ? regex.Match(subject, &found) : regex.Search(subject, &found);
    if (result == EResult::Failed)
        return false;
    if (result == EResult::NotFound) {
        groups->Free();
        return false;
    }
    // The array is sized to the groups found: "(a)(b)" on "ab" gives three elements, "ab", "a" and
    // "b".
    if (!groups->Alloc(static_cast<int>(found.size())))
        return false;
    for (std::size_t i = 0; i < found.size(); ++i)
        groups->SetString(static_cast<int>(i), found[i].c_str());
    return true;
}

// Every match into the array, one element each, after the elements it had.
bool StoreMatches(const std::string& subject, const Arguments* args)
{
    IVMArray* matches = GetHLLArg(args, 1).GetArrayPage();
    if (!matches)
        return false;
    CScriptRegex regex(GetHLLArg(args, 2).GetString());
    std::vector<std::string> found;
    if (regex.FindAll(subject, found) == EResult::Failed)
        return false;
    matches->Free();
    for (const std::string& match : found) {
        // Read before Insert, since the old count is the index of the element about to be added.
        // If Insert fails, the matches already stored stay and still count for the answer.
        const int end = matches->GetCount();
        if (!matches->Insert(end))
            break;
        matches->SetString(end, match.c_str());
    }
    return matches->GetCount() > 0;
}

// When Replace returns false the subject comes back unchanged, so the script gets its own text and
// not an empty one.
std::string RegexReplace(const std::string& subject, const Arguments* args)
{
    std::string replaced;
    CScriptRegex regex(GetHLLArg(args, 1).GetString());
    return regex.Replace(subject, GetHLLArg(args, 2).GetString(), replaced) ? replaced : subject;
}

// The functions that change the string: 5 to 8.
CHLLValue Edit(unsigned function, IString& page, const std::string& original, const Arguments* args)
{
    std::string edited = original;
    switch (function) {
    case 5:
        text::PushBack(edited, GetHLLArg(args, 1).GetInt());
        break;
    case 6:
        text::PopBack(edited);
        break;
    case 7:
        text::Erase(edited, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2).GetInt());
        break;
    default:
        edited = text::Insert(edited, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2).GetString());
        break;
    }
    // The helpers work on a copy, and the page is written only when the text really differs;
    // erasing at an index outside the text, for instance, never reaches Set.
    if (edited != original)
        page.Set(edited.c_str());
    return CHLLValue::Void();
}

// What each function gives when its string is not there: what it gives
// for an empty text, with nothing to change and nothing found.
CHLLValue ResultWithoutString(unsigned function)
{
    switch (function) {
    case 0:
    case 2:
    case 3:
        return CHLLValue::CHLLValue::Int(0);
    case 1:
        return CHLLValue::CHLLValue::Float(0.0f);
    case 9:
    case 10:
        return CHLLValue::CHLLValue::Int(-1);
    case 5:
    case 6:
    case 7:
    case 8:
        return CHLLValue::Void();
    case kLastFunction:
        return CHLLValue::FromStringList({});
    default:
        // What is left below 19 (4 and 11 to 18) answers yes or no, and 19 to 34 give a text, so
        // the value has the type the script expects even without a string.
        return function < 19 ? CHLLValue(false) : CHLLValue("");
    }
}

CHLLValue Call(unsigned function, const Arguments* args)
{
    if (function > kLastFunction)
        return CHLLValue();
    IString* page = GetHLLArg(args, 0).GetStringPage();
    if (!page)
        return ResultWithoutString(function);
    // Get may give null, as a string page without a block does; that is treated as an empty text.
    const char* current = page->Get();
    // A copy: the page may change under the functions that set it.
    const std::string subject = current ? current : "";

    switch (function) {
    case 0:
        return CHLLValue::Int(text::ToInt(subject));
    case 1:
        return CHLLValue::Float(text::ToFloat(subject));
    case 2:
        return CHLLValue::Int(text::CharCount(subject));
    case 3:
        // Bytes, where function 2 counts characters: one ASCII letter followed by one two-byte
        // character gives 3 here and 2 there.
        return CHLLValue::Int(static_cast<int>(subject.size()));
    case 4:
        return CHLLValue(subject.empty());
    case 5:
    case 6:
    case 7:
    case 8:
        return Edit(function, *page, subject, args);
    case 9:
        return CHLLValue::Int(text::Find(subject, GetHLLArg(args, 1).GetString()));
    case 10:
        return CHLLValue::Int(text::FindLast(subject, GetHLLArg(args, 1).GetString()));
    case 11:
        return CHLLValue(text::Find(subject, GetHLLArg(args, 1).GetString()) != -1);
    case 12:
        return CHLLValue(text::StartsWith(subject, GetHLLArg(args, 1).GetString()));
    case 13:
        return CHLLValue(text::EndsWith(subject, GetHLLArg(args, 1).GetString()));
    case 14:
        // Without a list to fill, only the outcome matters, and a failed search reads the same as
        // no match: false.
        return CHLLValue(CScriptRegex(GetHLLArg(args, 1).GetString()).Search(subject, nullptr) == EResult::Found);
    case 15:
        return CHLLValue(StoreGroups(subject, args, false));
    case 16:
        return CHLLValue(StoreMatches(subject, args));
    case 17:
        return CHLLValue(CScriptRegex(GetHLLArg(args, 1).GetString()).Match(subject, nullptr) == EResult::Found);
    case 18:
        return CHLLValue(StoreGroups(subject, args, true));
    case 19:
        return CHLLValue(text::Replace(subject, GetHLLArg(args, 1).GetString(), GetHLLArg(args, 2).GetString()));
    case 20:
        return CHLLValue(RegexReplace(subject, args));
    case 21:
        return CHLLValue(text::Substr(subject, GetHLLArg(args, 1).GetInt()));
    case 22:
        return CHLLValue(text::Substr(subject, GetHLLArg(args, 1).GetInt(), GetHLLArg(args, 2).GetInt()));
    case 23:
    case 24:
    case 25:
    case 26: {
        // 23 and 24 pad in front, 25 and 26 behind; the odd ones use a space, the even ones the
        // code in argument 2. Function 24 with width 5 and code 48 turns "42" into "00042".
        const int code = function == 23 || function == 25 ? ' ' : GetHLLArg(args, 2).GetInt();
        return CHLLValue(text::Pad(subject, GetHLLArg(args, 1).GetInt(), code, function <= 24));
    }
    case 27:
        return CHLLValue(text::ToLower(subject));
    case 28:
        return CHLLValue(text::ToUpper(subject));
    case 29:
    case 31:
    case 33:
        // 29 trims both ends, 31 only the front and 33 only the end. The next group, 30, 32 and
        // 34, follows the same pattern with the characters to trim in argument 1.
        return CHLLValue(text::Trim(subject, text::kBlanks, function != 33, function != 31));
    case 30:
    case 32:
    case 34:
        return CHLLValue(text::Trim(subject, GetHLLArg(args, 1).GetString(), function != 34, function != 32));
    default:
        return CHLLValue::FromStringList(
            text::Split(subject, GetHLLArg(args, 1).GetString(), GetHLLArg(args, 2).GetBool()));
    }
}

} // namespace

// The caller owns the result and must pass a real one: it is assigned without a check, and the
// same pointer is returned.
CHLLValue* StringDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    *result = Call(function, arguments);
    return result;
}

} // namespace tarnvm
