/*
 * Gives scripts the rows that read and change where a part stands, how deep it lies, its focus,
 * its visual state and its size. The lambdas look the part up from their first argument, work on
 * its model, its view or the component itself, and set a result on every path. Without a part a
 * setter changes nothing and a getter answers a fixed value. A state number is tested with IsState
 * before the part is looked up, except where a kind needs no state. SetPosition stands in both the
 * handler table and the word table, so its two ways of being called store alike.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIView.h"
#include "parts/script/ModelProperty.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainRow.h"

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using M = CGUIModel;

// Focus moves within one layer: every part of the layer's two trees loses
// it before this part gains it. A part outside every layer keeps its own.
// The view keeps the focus (and sends the event), so the layer finds the
// part focused and keys reach it.
void FocusPart(CGUIComponent& part)
{
    CGUIComponent* root = part.FindLayerRoot();
    // A root without a controller ends the call here too, before anything has lost the focus,
    // because the second tree is reached through that controller.
    if (!root || !root->GetController())
        return;
    // Clearing comes first since this part sits in the layer too; cleared after the gain, it would
    // lose the focus it had just been given.
    root->UnfocusTree();
    if (CGUIComponent* auxiliary = root->GetController()->GetAuxiliaryPart())
        auxiliary->UnfocusTree();
    part.GetView()->SetFocused(true);
}

// The part's corners for a state, in view pixels: top-left, top-right,
// bottom-left, bottom-right, x then y. False, with nothing to write, for
// a missing part or a state outside 0 to 3.
bool Corners(const CHLLArgs& a, std::size_t stateArgument, float (&corners)[8])
{
    // The caller says which argument holds the state, because it follows the output references and
    // so moves with their number.
    const int state = a[stateArgument].GetInt();
    CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr;
    if (!part)
        return false;
    part->GetScreenCorners(corners, state);
    return true;
}

// Stored as given, also when the part reads positions as rates. Scripts
// move parts every frame: the row has a word entry of its own.
void SetPosition(CGUIScene& scene, int number, float x, float y)
{
    // Takes plain values and a scene instead of argument records, which lets TPlainRow wrap this
    // one function for both tables. An unknown number changes nothing.
    if (CGUIComponent* part = scene.GetComponent(number)) {
        CGUIModel& model = part->EditModel();
        model.x = x;
        model.y = y;
    }
}

} // namespace

// Rows not set here stay null in the word table and are served through their handlers.
void FillPartGeometryWords(PartsWordTable& w)
{
    w[76] = TPlainRow<&SetPosition>::Words;
}

// No lambda here captures anything, which is what lets each convert to the plain function pointer
// the table holds.
void FillPartGeometry(PartsHandlerTable& h)
{
    h[65] = StoreInt<&M::userValue>;
    h[66] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0])) {
            const bool enabled = a[1].GetBool();
            // The flag is stored before the focus goes, so code reached by the focus event already
            // finds input switched off.
            part->EditModel().inputEnabled = enabled;
            // The view lets the focus go (and sends the event).
            if (!enabled && part->GetView()->IsFocused())
                part->GetView()->SetFocused(false);
        }
        r.SetVoid();
    };
    h[67] = ReadBool<&M::inputEnabled>;
    h[68] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            FocusPart(*part);
        r.SetVoid();
    };
    h[69] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        // Asks this part's own view only; a focused child does not make its parent answer true.
        r.SetBool(part && part->GetView()->IsFocused());
    };
    h[70] = StoreBool<&M::savable>;
    h[71] = ReadBool<&M::savable>;
    h[72] = [](CHLLValue& r, const CHLLArgs& a) {
        const int kind = a[1].GetInt();
        // Up to kind 16 the state is passed on as given: kind 5 with state 7 goes through, kind 17
        // with state 7 is dropped, and kind 17 with state 3 goes through.
        const int state = a[2].GetInt();
        // A sprite kind names a state's sprite, which only 0 to 3 have.
        if (CGUIComponent* part = kind <= 16 || IsState(state) ? Part(a[0]) : nullptr)
            part->SetType(kind, state);
        r.SetVoid();
    };
    h[73] = [](CHLLValue& r, const CHLLArgs& a) {
        const int state = a[1].GetInt();
        CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr;
        // A bad state and a missing part both give -1, so a script cannot tell the two apart.
        r.SetInt(part ? part->GetKind(state) : -1);
    };
    h[74] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        r.SetBool(part && part->IsInputKind());
    };
    h[75] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->SetExtraOffset(0, a[1].GetFloat(), a[2].GetFloat());
        r.SetVoid();
    };
    h[76] = TPlainRow<&SetPosition>::Records;
    h[77] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().SetZ(a[1].GetInt());
        r.SetVoid();
    };
    // Rows 78 and 79 give back the stored position; the place on screen comes from the component
    // in rows 81 to 83.
    h[78] = ReadFloat<&M::x>;
    h[79] = ReadFloat<&M::y>;
    h[80] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        r.SetInt(part ? part->GetModel().GetZ() : 0);
    };
    h[81] = [](CHLLValue& r, const CHLLArgs& a) {
        // Without a part the two references keep what the script had in them; no zero is written.
        if (CGUIComponent* part = Part(a[0])) {
            float x = 0.0f;
            float y = 0.0f;
            part->GetScreenPos(x, y);
            WriteFloat(a[1], x);
            WriteFloat(a[2], y);
        }
        r.SetVoid();
    };
    h[82] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        r.SetFloat(part ? part->GetScreenX() : 0.0f);
    };
    h[83] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        r.SetFloat(part ? part->GetScreenY() : 0.0f);
    };
    h[84] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        // The component works this value out, whereas row 80 returns the Z stored in the part's
        // own model.
        r.SetInt(part ? part->GetAbsoluteZ() : 0);
    };
    h[85] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        r.SetInt(part ? part->GetMaxAbsoluteZ() : 0);
    };
    h[86] = [](CHLLValue& r, const CHLLArgs& a) {
        float corners[8];
        // Eight references come first, as arguments 1 to 8, so the state is argument 9. The array
        // starts unset and is read only when Corners returns true; corners[7], the bottom-right y,
        // goes to argument 8.
        if (Corners(a, 9, corners)) {
            for (std::size_t i = 0; i < 8; ++i)
                WriteFloat(a[1 + i], corners[i]);
        }
        r.SetVoid();
    };
    h[87] = [](CHLLValue& r, const CHLLArgs& a) {
        float corners[8];
        // With only two references before it, the state is argument 3. The top-left corner is the
        // pair at indexes 0 and 1.
        if (Corners(a, 3, corners)) {
            WriteFloat(a[1], corners[0]);
            WriteFloat(a[2], corners[1]);
        }
        r.SetVoid();
    };
    h[88] = [](CHLLValue& r, const CHLLArgs& a) {
        float corners[8];
        // All eight values are computed for the one returned, the top-left x; row 89 does the same
        // for its y at index 1.
        r.SetFloat(Corners(a, 1, corners) ? corners[0] : 0.0f);
    };
    h[89] = [](CHLLValue& r, const CHLLArgs& a) {
        float corners[8];
        r.SetFloat(Corners(a, 1, corners) ? corners[1] : 0.0f);
    };
    h[90] = [](CHLLValue& r, const CHLLArgs& a) {
        const int state = a[1].GetInt();
        if (CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr)
            part->GetView()->SetVisualState(state);
        r.SetVoid();
    };
    h[91] = [](CHLLValue& r, const CHLLArgs& a) {
        CGUIComponent* part = Part(a[0]);
        r.SetInt(part ? part->GetView()->GetVisualState() : 0);
    };
    h[92] = StoreBool<&M::lookHeld>;
    h[93] = ReadBool<&M::lookHeld>;
    h[94] = StoreInt<&M::originMode>;
    h[95] = ReadInt<&M::originMode, 1>;
    h[96] = [](CHLLValue& r, const CHLLArgs& a) {
        // The state follows the two output references, and both stay untouched when it is out of
        // range or the part is missing.
        const int state = a[3].GetInt();
        if (CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr) {
            int width = 0;
            int height = 0;
            part->GetView()->GetSize(width, height, state);
            WriteInt(a[1], width);
            WriteInt(a[2], height);
        }
        r.SetVoid();
    };
    h[97] = [](CHLLValue& r, const CHLLArgs& a) {
        const int state = a[1].GetInt();
        CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr;
        r.SetInt(part ? part->GetView()->GetWidth(state) : 0);
    };
    h[98] = [](CHLLValue& r, const CHLLArgs& a) {
        const int state = a[1].GetInt();
        CGUIComponent* part = IsState(state) ? Part(a[0]) : nullptr;
        r.SetInt(part ? part->GetView()->GetHeight(state) : 0);
    };
}

} // namespace partsengine
