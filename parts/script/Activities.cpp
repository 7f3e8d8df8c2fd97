/*
 * Fills slots 22 to 52 of the handler table with the script's calls on activities. A handler finds
 * its activity by name in the main scene's map for each call, so no pointer is kept between calls.
 * Handlers of the same shape come from templates that take the CActivityData member as a
 * parameter; the others are written out. An unknown activity raises no error: tests give false,
 * counts 0, texts are empty and void setters do nothing.
 */
#include "parts/core/GUIScene.h"
#include "parts/flat/activity/ActivityDataMap.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <string>
#include <vector>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// The main scene's activities; null when the engine was made without an
// activity engine.
CActivityDataMap* Activities()
{
    return GetActivityDataMap(MainScene());
}

// The activity named by argument `index`; null for an unknown name.
CActivityData* Activity(const CHLLArgs& a, std::size_t index)
{
    CActivityDataMap* map = Activities();
    // A missing map and an unknown name both end as null, so callers need one check for the two
    // cases.
    return map ? map->Find(a[index].GetString()) : nullptr;
}

// Rows on the activity of argument 0 and a part name in argument 1.
template <bool (CActivityData::*test)(const std::string&) const>
void NameTest(CHLLValue& r, const CHLLArgs& a)
{
    const CActivityData* activity = Activity(a, 0);
    r.SetBool(activity && (activity->*test)(a[1].GetString()));
}

// The same with a number in argument 1.
template <bool (CActivityData::*test)(int) const>
void NumberTest(CHLLValue& r, const CHLLArgs& a)
{
    const CActivityData* activity = Activity(a, 0);
    r.SetBool(activity && (activity->*test)(a[1].GetInt()));
}

// A count of the activity in argument 0; 0 for an unknown name.
template <int (CActivityData::*count)() const>
void Count(CHLLValue& r, const CHLLArgs& a)
{
    const CActivityData* activity = Activity(a, 0);
    r.SetInt(activity ? (activity->*count)() : 0);
}

// Passes the text of argument 1 to the given member. The result is void, so the script cannot tell
// here that the activity was unknown; slot 22 answers that.
template <void (CActivityData::*add)(const std::string&)>
void NameSetter(CHLLValue& r, const CHLLArgs& a)
{
    if (CActivityData* activity = Activity(a, 0))
        (activity->*add)(a[1].GetString());
    r.SetVoid();
}

// The end keys: the activity in argument 0, a key code in argument 1.
template <void (CActivityData::*change)(int)>
void KeySetter(CHLLValue& r, const CHLLArgs& a)
{
    if (CActivityData* activity = Activity(a, 0))
        (activity->*change)(a[1].GetInt());
    r.SetVoid();
}

// The two branches differ in kind, so the choice yields a string of its own and the empty one does
// not dangle.
template <const std::string& (CActivityData::*get)() const>
void TextGetter(CHLLValue& r, const CHLLArgs& a)
{
    const CActivityData* activity = Activity(a, 0);
    SetString(r, activity ? (activity->*get)() : std::string());
}

// 24: the parts go, then their user values reach the script's array.
void Remove(CHLLValue& r, const CHLLArgs& a)
{
    std::vector<int> userValues;
    const bool removed = MainScene().RemoveActivity(a[0].GetString(), userValues);
    // When nothing was removed, the script's array is left as it was.
    if (removed)
        WriteInts(a[1], userValues);
    r.SetBool(removed);
}

// 25: the text reaches the variable only once it is whole.
void EXText(CHLLValue& r, const CHLLArgs& a)
{
    // The activity is argument 1 here, not 0; argument 0 is the variable that receives the text.
    const CActivityData* activity = Activity(a, 1);
    std::string text;
    // The variable is checked before the text is made, and a failing step ends the chain, so a
    // failed WriteEXText leaves the variable untouched.
    r.SetBool(activity && a[0].GetStringPage() && activity->WriteEXText(text, &MainScene()) &&
              WriteString(a[0], text));
}

// 34: both references must name variables before either is written.
void NameByIndex(CHLLValue& r, const CHLLArgs& a)
{
    const CActivityData* activity = Activity(a, 1);
    std::int32_t* number = a[3].GetRefInt();
    std::string name;
    int found = 0;
    // The part goes into locals first, so an index without a part changes neither variable. The
    // arguments are the index, the activity, the name and the number, in that order.
    if (!activity || !number || !a[2].GetStringPage() || !activity->GetPartByIndex(a[0].GetInt(), name, found)) {
        r.SetBool(false);
        return;
    }
    WriteString(a[2], name);
    *number = found;
    r.SetBool(true);
}

} // namespace

// The slot numbers are fixed positions in a shared table: a new handler must not shift the ones
// after it.
void FillActivities(PartsHandlerTable& h)
{
    // Tells whether the map holds the activity now; slot 29 asks whether a file for it can be
    // found.
    h[22] = [](CHLLValue& r, const CHLLArgs& a) { r.SetBool(Activity(a, 0) != nullptr); };
    h[23] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityDataMap* map = Activities();
        r.SetBool(map && map->Create(a[0].GetString()));
    };
    h[24] = Remove;
    h[25] = EXText;
    // The activity map does the work of slots 26 to 28, not a single activity, so these do not go
    // through the lookup by name first.
    h[26] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityDataMap* map = Activities();
        r.SetBool(map && map->ReadFromText(a[0].GetString(), a[1].GetString(), &MainScene(), a[2].GetBool()));
    };
    h[27] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityDataMap* map = Activities();
        r.SetBool(map && map->ReadFromFile(a[0].GetString(), a[1].GetString(), &MainScene(), a[2].GetBool()));
    };
    h[28] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityDataMap* map = Activities();
        r.SetBool(map && map->WriteToFile(a[0].GetString(), a[1].GetString(), &MainScene()));
    };
    // Asks the engine instead of the map, so it can be true for an activity that was not loaded.
    h[29] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityEngine* engine = GetActivityEngine(Engine());
        r.SetBool(engine && engine->ExistsActivity(a[0].GetString()));
    };
    h[30] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityData* activity = Activity(a, 0);
        r.SetBool(activity && activity->AddPartName(a[1].GetString(), a[2].GetInt()));
    };
    h[31] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityData* activity = Activity(a, 0);
        r.SetBool(activity && activity->RemovePartName(a[1].GetString()));
    };
    // True says that the activity exists, not that there were names to clear.
    h[32] = [](CHLLValue& r, const CHLLArgs& a) {
        CActivityData* activity = Activity(a, 0);
        if (activity)
            activity->ClearPartNames();
        r.SetBool(activity != nullptr);
    };
    h[33] = Count<&CActivityData::GetPartNameCount>;
    h[34] = NameByIndex;
    h[35] = NameTest<&CActivityData::HasPartName>;
    h[36] = NumberTest<&CActivityData::HasPartNumber>;
    // 0 stands for no part, so an unknown activity and a name without a part need no separate
    // handling in the script.
    h[37] = [](CHLLValue& r, const CHLLArgs& a) {
        const CActivityData* activity = Activity(a, 0);
        r.SetInt(activity ? activity->GetPartNumber(a[1].GetString()) : 0);
    };
    h[38] = [](CHLLValue& r, const CHLLArgs& a) {
        const CActivityData* activity = Activity(a, 0);
        SetString(r, activity ? activity->GetPartName(a[1].GetInt()) : std::string());
    };
    // The reader id falls back to -1, not to the 0 that the other number handlers here use.
    h[39] = [](CHLLValue& r, const CHLLArgs& a) {
        const CActivityData* activity = Activity(a, 0);
        r.SetInt(activity ? activity->GetExtensionReaderId() : -1);
    };
    h[40] = NameSetter<&CActivityData::SetExtension>;
    h[41] = TextGetter<&CActivityData::GetExtension>;
    h[42] = NameSetter<&CActivityData::SetBackgroundImage>;
    h[43] = TextGetter<&CActivityData::GetBackgroundImage>;
    // Despite the template's name, slots 44 and 46 add to a list with each call instead of
    // replacing a value.
    h[44] = NameSetter<&CActivityData::AddClosedName>;
    h[45] = NameTest<&CActivityData::IsClosed>;
    h[46] = NameSetter<&CActivityData::AddLockedName>;
    h[47] = NameTest<&CActivityData::IsLocked>;
    // Adding and removing share one shape, because both take a key code and return nothing.
    h[48] = KeySetter<&CActivityData::AddEndKey>;
    h[49] = KeySetter<&CActivityData::RemoveEndKey>;
    h[50] = NumberTest<&CActivityData::HasEndKey>;
    h[51] = Count<&CActivityData::GetEndKeyCount>;
    // Argument 1 is a position in the list of end keys, whereas slot 50 takes a key code.
    h[52] = [](CHLLValue& r, const CHLLArgs& a) {
        const CActivityData* activity = Activity(a, 0);
        r.SetInt(activity ? activity->GetEndKey(a[1].GetInt()) : 0);
    };
}

} // namespace partsengine
