/*
 * Lets scripts link parts to parents, undo the links and read them back. Changes go through the
 * tree unit, while queries read the parent and child numbers from the model or ask the component
 * for a child's index. Children are named by number in both directions, and a query on a missing
 * part answers 0 or false.
 */
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <vector>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;

// The child joins the part's tree and its number goes to the end of the
// part's children; a refused link (a bad number, a layer root, a loop)
// leaves both lists as they were.
void AddChild(CGUIComponent& part, int child)
{
    // The tree decides first; appending before its answer would leave a refused child's number in
    // the list.
    if (part.GetTreeUnit().AddChild(child))
        part.EditModel().AppendChildNumber(child);
}

// A parent above 0 links the part, 0 detaches it and a negative one does nothing: part 5 with
// parent 3 is added under part 3, and with parent 0 it leaves its parent.
void SetParent(const CHLLArgs& a)
{
    const int number = a[0].GetInt();
    const int parent = a[1].GetInt();
    CGUIComponent* part = Part(a[0]);
    if (!part || parent < 0)
        return;
    if (parent > 0) {
        // An unknown parent leaves the part where it is, since the return below is taken either
        // way and the detach is not reached.
        if (CGUIComponent* newParent = MainScene().GetComponent(parent))
            AddChild(*newParent, number);
        return;
    }
    // Detaching has a test of its own: a number the main stack reports as blocked keeps its
    // parent.
    if (!MainStack().IsAccessBlocked(number))
        part->GetTreeUnit().DetachFromParent();
}

// Points at the list itself and not at a copy, so use it at once and do not hold it across a
// change of the children. Null means there is no such part.
const std::vector<std::int32_t>* Children(const tarnvm::CHLLArg& number)
{
    const CGUIComponent* part = Part(number);
    return part ? &part->GetModel().GetChildNumbers() : nullptr;
}

} // namespace

void FillPartTree(PartsHandlerTable& h)
{
    h[163] = [](CHLLValue& r, const CHLLArgs& a) {
        SetParent(a);
        r.SetVoid();
    };
    h[164] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        r.SetInt(part ? part->GetModel().parentNumber : 0);
    };
    h[165] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        // A negative index stands for a number that is not among the children.
        r.SetBool(part && part->IndexOfChild(a[1].GetInt()) >= 0);
    };
    h[166] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->GetTreeUnit().RemoveAllChildren();
        r.SetVoid();
    };
    h[167] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            AddChild(*part, a[1].GetInt());
        r.SetVoid();
    };
    h[168] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->GetTreeUnit().InsertChild(a[1].GetInt(), a[2].GetInt());
        r.SetVoid();
    };
    h[169] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->GetTreeUnit().RemoveChild(a[1].GetInt());
        r.SetVoid();
    };
    h[170] = [](CHLLValue& r, const CHLLArgs& a) {
        const auto* children = Children(a[0]);
        r.SetInt(children ? static_cast<int>(children->size()) : 0);
    };
    h[171] = [](CHLLValue& r, const CHLLArgs& a) {
        const CGUIComponent* part = Part(a[0]);
        r.SetInt(part ? part->IndexOfChild(a[1].GetInt()) : 0);
    };
    h[172] = [](CHLLValue& r, const CHLLArgs& a) {
        const auto* children = Children(a[0]);
        const int index = a[1].GetInt();
        // The null test must come before the size is asked for. With three children, indexes 0 to
        // 2 read the list, while -1 and 3 give 0.
        const bool inside = children && index >= 0 && index < static_cast<int>(children->size());
        r.SetInt(inside ? (*children)[static_cast<std::size_t>(index)] : 0);
    };
}

} // namespace partsengine
