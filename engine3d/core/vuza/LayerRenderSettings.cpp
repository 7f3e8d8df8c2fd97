/*
 * Answers the script calls that read and change a layer's render settings: shadows, depth of
 * field, edges, switches, lights and a few plain words. Most plain values are described by table
 * rows that pair a setter number and a getter number with a function returning the field.
 * FillLayerSettings registers the handlers from those rows, and LetterOf finds the row again from
 * the number when a call arrives. Settings with special rules, such as colours, the map and the
 * lights, have handlers of their own.
 */
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstdint>
#include <vector>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteFloat;
using S = SLayerSettings;

// The settings' letters and the records that hold them: S0, S1, S5, S6,
// S9, S10 and the lists A and B are the shadow setting's, the layer flag
// and values 1 to 3 the depth-of-field setting's, B0, B1 and vector B the
// edge setting's, the map and W0 to W7 the render switches' (W0 is extra
// value 1); render block A and the words Z, X and Y are the layer's own.
// A number of 0 names no function.
struct SIntLetter {
    // The call number that stores the field. It is registered without a test, so each row needs a
    // real one.
    unsigned setter;
    unsigned getter;
    // What the getter answers for a bad layer; unused in a row without a getter.
    int failure;
    std::int32_t& (*field)(S&);
};
// Numbers do not follow the field order, so take them from the rows: 189 stores W3 and 197 reads
// it, but W1 is stored by 210 and read by 209. A number may appear only once, since the first
// matching row wins.
constexpr SIntLetter kIntLetters[] = {
    {187, 195, -1, [](S& s) -> std::int32_t& { return s.shadow.Enabled; }},      // S0
    {157, 0, 0, [](S& s) -> std::int32_t& { return s.shadow.FitType; }},         // S1
    {161, 155, 0, [](S& s) -> std::int32_t& { return s.shadow.SizeLevel; }},     // S6
    {165, 169, 0, [](S& s) -> std::int32_t& { return s.renderA.A0; }},           // A0
    {188, 196, -1, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[0]; }}, // W0
    {210, 209, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[1]; }},  // W1
    {212, 211, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[2]; }},  // W2
    {189, 197, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[3]; }},  // W3
    {190, 198, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[4]; }},  // W4
    {191, 199, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[5]; }},  // W5
    {192, 200, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[6]; }},  // W6
    {193, 201, 0, [](S& s) -> std::int32_t& { return s.switches.ExtraValues[7]; }},  // W7
    {194, 202, 0, [](S& s) -> std::int32_t& { return s.wordZ; }},                 // Z
    {207, 205, 0, [](S& s) -> std::int32_t& { return s.wordX; }},                 // X
    {208, 206, -1, [](S& s) -> std::int32_t& { return s.wordY; }},                // Y
};

// Getters of the layer values answer through a reference, the others
// with their result.
struct SFloatLetter {
    unsigned setter;
    unsigned getter;
    // True makes the getter write the value to argument 1 and answer a bool; false makes it answer
    // the value itself.
    bool getterByReference;
    float& (*field)(S&);
};
// For example, 143 stores the first depth-of-field value and 147 writes it to the script's
// variable, while 153 answers the shadow factor directly. 159 has no getter.
constexpr SFloatLetter kFloatLetters[] = {
    {143, 147, true, [](S& s) -> float& { return s.depthOfField.Values[0]; }}, // layer value 1
    {144, 148, true, [](S& s) -> float& { return s.depthOfField.Values[1]; }}, // layer value 2
    {145, 149, true, [](S& s) -> float& { return s.depthOfField.Values[2]; }}, // layer value 3
    {159, 0, false, [](S& s) -> float& { return s.shadow.Bias; }},             // S5
    {152, 153, false, [](S& s) -> float& { return s.shadow.ShadowFactor; }},   // S9
    {163, 164, false, [](S& s) -> float& { return s.shadow.MinRadius; }},      // S10
    {166, 170, false, [](S& s) -> float& { return s.renderA.A1; }},            // A1
    {167, 171, false, [](S& s) -> float& { return s.renderA.A2; }},            // A2
    {173, 174, false, [](S& s) -> float& { return s.renderA.A3; }},            // A3
    {175, 176, false, [](S& s) -> float& { return s.edge.EdgeWidth; }},        // B0
    {177, 178, false, [](S& s) -> float& { return s.edge.EdgeParam; }},        // B1
};

// Lists set entry by entry and never grown.
struct SListLetter {
    // Unlike the tables above, both numbers are registered without a zero test, so a row here
    // needs a getter too.
    unsigned setter;
    unsigned getter;
    std::vector<float>& (*field)(S&);
};
constexpr SListLetter kListLetters[] = {
    {160, 154, [](S& s) -> std::vector<float>& { return s.shadow.NearDistances; }}, // list A
    {162, 156, [](S& s) -> std::vector<float>& { return s.shadow.SliceDepths; }},   // list B
};

// Matches either number of a row: 198 finds the W4 row by its getter, 190 the same row by its
// setter. The first row is the fallback for an unknown number, which does not arise while handlers
// are registered from the same table.
template <class Letter, std::size_t count>
const Letter& LetterOf(const Letter (&letters)[count], unsigned number)
{
    for (const Letter& letter : letters) {
        if (letter.setter == number || letter.getter == number)
            return letter;
    }
    return letters[0];
}

// Null for an index outside the list, and so for every index of an empty one. The bound is the
// list's present size: with 4 entries, 3 is the last that works.
float* ListEntry(std::vector<float>& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

// The field function returns a reference, so assigning to its result changes the layer's settings
// in place. The value is not checked.
void SetIntLetter(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        LetterOf(kIntLetters, number).field(scene->Settings()) = a[1].GetInt();
    result.SetBool(scene != nullptr);
}

void GetIntLetter(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    // The row is looked up before the layer is tested because it also holds the failure answer:
    // for a bad layer 195 answers -1 and 155 answers 0.
    const SIntLetter& letter = LetterOf(kIntLetters, number);
    CLayerScene* scene = ScriptLayer(a[0]);
    result.SetInt(scene ? letter.field(scene->Settings()) : letter.failure);
}

// Works as SetIntLetter does, on the float table.
void SetFloatLetter(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        LetterOf(kFloatLetters, number).field(scene->Settings()) = a[1].GetFloat();
    result.SetBool(scene != nullptr);
}

void GetFloatLetter(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const SFloatLetter& letter = LetterOf(kFloatLetters, number);
    CLayerScene* scene = ScriptLayer(a[0]);
    // By result, a bad layer reads as 0.0, the same as a stored zero. By reference, the bool tells
    // the two apart and the script's variable is left alone on failure.
    if (!letter.getterByReference) {
        result.SetFloat(scene ? letter.field(scene->Settings()) : 0.0f);
        return;
    }
    if (scene)
        WriteFloat(a[1], letter.field(scene->Settings()));
    result.SetBool(scene != nullptr);
}

void SetListEntry(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // A bad layer and a bad index both give null here, so both answer false, unlike in
    // SetNineValue.
    float* entry = scene ? ListEntry(LetterOf(kListLetters, number).field(scene->Settings()), a[1].GetInt()) : nullptr;
    if (entry)
        *entry = a[2].GetFloat();
    result.SetBool(entry != nullptr);
}

void GetListEntry(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    float* entry = scene ? ListEntry(LetterOf(kListLetters, number).field(scene->Settings()), a[1].GetInt()) : nullptr;
    // Nothing distinguishes a missing entry from one that holds 0.0.
    result.SetFloat(entry ? *entry : 0.0f);
}

// Switches depth of field on or off for the layer.
void SetLayerFlag(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        scene->Settings().depthOfField.Enabled = a[1].GetBool();
    result.SetBool(scene != nullptr);
}

void GetLayerFlag(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    std::int32_t* flag = a[1].GetRefBool();
    // The reference is tested before the write. The answer depends on the layer alone, so it is
    // true even when there was no variable to write to.
    if (scene && flag)
        *flag = scene->Settings().depthOfField.Enabled ? 1 : 0;
    result.SetBool(scene != nullptr);
}

// Three floats in, with the fourth component set to what the function
// fixes (none for the light direction).
void SetTriple(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene) {
        S& s = scene->Settings();
        // 168 sets render colour A and 179 the edge colour; 150 and 158 both set the light
        // direction.
        float* target = number == 168 ? s.renderA.ColorA : number == 179 ? s.edge.EdgeColor : s.shadow.LightDirection;
        // Argument 0 is the layer, so component 0 comes from argument 1 and component 2 from
        // argument 3.
        for (int i = 0; i < 3; ++i)
            target[i] = a[static_cast<std::size_t>(i) + 1].GetFloat();
        if (number == 168)
            target[3] = 1.0f;
        else if (number == 179)
            target[3] = 0.0f;
    }
    result.SetBool(scene != nullptr);
}

void GetTriple(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene) {
        S& s = scene->Settings();
        // The getter numbers differ from the setters': 172 reads render colour A, 180 the edge
        // colour and 151 the light direction. The fourth component is not handed out.
        const float* source =
            number == 172 ? s.renderA.ColorA : number == 180 ? s.edge.EdgeColor : s.shadow.LightDirection;
        for (int i = 0; i < 3; ++i)
            WriteFloat(a[static_cast<std::size_t>(i) + 1], source[i]);
    }
    // 172 has no result, so a script cannot learn from it that the layer was bad; its variables
    // simply stay as they were.
    if (number == 172)
        result.SetVoid();
    else
        result.SetBool(scene != nullptr);
}

// The map accepts keys 0, 1 and 2. SetMapValue relies on this test, since indexing the map creates
// an entry for whatever key it is given.
bool IsMapKey(int key)
{
    return key >= 0 && key <= 2;
}

void SetMapValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int key = a[1].GetInt();
    const bool stored = scene && IsMapKey(key);
    if (stored)
        scene->Settings().switches.Map[key] = a[2].GetInt();
    result.SetBool(stored);
}

void GetMapValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int key = a[1].GetInt();
    int value = 0;
    if (scene && IsMapKey(key)) {
        const auto& map = scene->Settings().switches.Map;
        // Uses find because indexing would insert a missing key, and reading must not change the
        // settings. A key never set answers 0.
        const auto found = map.find(key);
        value = found == map.end() ? 0 : found->second;
    }
    result.SetInt(value);
}

void SetArrayValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int index = a[1].GetInt();
    // The layer has seven words, so 0 to 6 are valid. GetArrayValue repeats this bound, and the
    // two must change together.
    const bool stored = scene && index >= 0 && index < 7;
    if (stored)
        scene->Words()[static_cast<std::size_t>(index)] = a[2].GetInt();
    result.SetBool(stored);
}

void GetArrayValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int index = a[1].GetInt();
    // A bad layer or index answers 0, like a word that holds 0.
    result.SetInt(scene && index >= 0 && index < 7 ? scene->Words()[static_cast<std::size_t>(index)] : 0);
}

void GetNineValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // The bound comes from the list's real size, not from a fixed nine.
    float* entry = scene ? ListEntry(scene->Settings().nineValues, a[1].GetInt()) : nullptr;
    result.SetFloat(entry ? *entry : 0.0f);
}

// An index outside the list changes nothing but still succeeds.
void SetNineValue(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // The entry is null for a bad layer as well, so the store is skipped in both cases; only the
    // answer below separates them.
    if (float* entry = scene ? ListEntry(scene->Settings().nineValues, a[1].GetInt()) : nullptr)
        *entry = a[2].GetFloat();
    result.SetBool(scene != nullptr);
}

// Guards both light handlers, so that Set and Get see only indexes from 0 to kCount - 1.
bool IsLightIndex(int index)
{
    return index >= 0 && index < CLightParamList::kCount;
}

// Resets the whole list of light values at once; there is no call here to reset a single one.
void ResetLightParams(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        scene->Settings().lights.Reset();
    result.SetBool(scene != nullptr);
}

void SetLightParam(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int index = a[1].GetInt();
    // A bad index answers false and leaves the lights unchanged.
    const bool stored = scene && IsLightIndex(index);
    if (stored)
        scene->Settings().lights.Set(index, a[2].GetFloat());
    result.SetBool(stored);
}

void GetLightParam(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const int index = a[1].GetInt();
    // The index is tested before Get is called; a bad layer or index answers 0.0.
    result.SetFloat(scene && IsLightIndex(index) ? scene->Settings().lights.Get(index) : 0.0f);
}

} // namespace

// A new plain setting needs only a table row, and the loops below register it. Handlers outside
// the tables are entered by hand.
void FillLayerSettings(VuzaHandlerTable& handlers)
{
    for (const SIntLetter& letter : kIntLetters) {
        handlers[letter.setter] = SetIntLetter;
        // Without this test the row of 157, whose getter is 0, would register GetIntLetter under
        // number 0.
        if (letter.getter)
            handlers[letter.getter] = GetIntLetter;
    }
    for (const SFloatLetter& letter : kFloatLetters) {
        handlers[letter.setter] = SetFloatLetter;
        if (letter.getter)
            handlers[letter.getter] = GetFloatLetter;
    }
    for (const SListLetter& letter : kListLetters) {
        handlers[letter.setter] = SetListEntry;
        handlers[letter.getter] = GetListEntry;
    }
    handlers[142] = SetLayerFlag;
    handlers[146] = GetLayerFlag;
    // SetTriple and GetTriple treat a number they do not compare against as the light direction,
    // so one added here also needs a branch there.
    for (const unsigned number : {150u, 158u, 168u, 179u})
        handlers[number] = SetTriple;
    for (const unsigned number : {151u, 172u, 180u})
        handlers[number] = GetTriple;
    handlers[185] = SetMapValue;
    handlers[186] = GetMapValue;
    handlers[203] = SetArrayValue;
    handlers[204] = GetArrayValue;
    handlers[213] = GetNineValue;
    handlers[214] = SetNineValue;
    handlers[224] = ResetLightParams;
    handlers[225] = SetLightParam;
    handlers[226] = GetLightParam;
}

} // namespace sealengine
