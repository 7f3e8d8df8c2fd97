#pragma once

#include "foundation/common/Interface.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIModel.h"

#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

class IEXTreeReader;
class ISurface;

namespace ririduri {
class CSprite;
} // namespace ririduri

namespace partsengine {

class CGUIComponent;
class CLLParts;
class CPartsInputWorker;
class CPartsModelBlender;

// What gives a part its kind: a widget view (kinds 0 to 15) or the view of
// a plain part (16). The part calls its view only through this table.
// Counted; a view is made with one reference, which its part holds.
class CGUIView : public IInterface {
public:
    // The kind the part shows in a state: a widget answers its own kind, a
    // plain part the sprite type of that state.
    virtual int GetKind(int state) = 0;
    // 0 to 16.
    virtual int GetViewKind() = 0;
    // An event passing up through the child on its way to the root.
    virtual void OnBubbledEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args)
    {
        (void)child, (void)sender, (void)args;
    }
    // Once per frame with the part's blended state and the size changes
    // that reach it.
    virtual void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) = 0;
    virtual bool IsFocused() = 0;
    virtual void SetFocused(bool focused) = 0;
    virtual void GetSize(int& width, int& height, int state) = 0;
    virtual int GetWidth(int state) = 0;
    virtual int GetHeight(int state) = 0;
    // 1 normal, 2 cursor on the part, 3 pressed.
    virtual void SetVisualState(int state) { (void)state; }
    virtual int GetVisualState() = 0;
    virtual void OnFocus() {}
    virtual void OnLostFocus() {}
    // The input state objects of the part's plain parts, in input order.
    virtual void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                     std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) = 0;
    // The plain parts that draw this frame: put into the deferred list, or
    // their sprites enqueued at once.
    virtual void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) = 0;
    // Screen point on the part in the state.
    virtual bool HitTest(int x, int y, int state) = 0;
    virtual bool IsOnCursor() = 0;
    // A radio-button box links the check boxes of its tree, once every part
    // of a load or an activity read exists; other kinds keep no such links.
    virtual void AttachCheckBoxes() {}
    // A scroll bar answers its position and rate, which the parts linked
    // to it move and fade by; other kinds answer false.
    virtual bool GetScrollLink(int& position, float& rate)
    {
        (void)position, (void)rate;
        return false;
    }
    // A check box answers its check state; no other kind is checked.
    virtual bool IsChecked() { return false; }
    // A free layout box hands the size changes that reach it on to its
    // children as they came and does not move by its own anchors.
    virtual bool PassesSizeChangesOn() { return false; }
    // The picture a part clipping by this one shows through, and the engine
    // sprite showing it: a plain part's picture, a panel's, a form's client
    // area's. Borrowed; null for the other kinds.
    virtual ISurface* GetAlphaClipperSurface() { return nullptr; }
    virtual ririduri::CSprite* GetAlphaClipperSprite() { return nullptr; }
    virtual void SuspendTextures() {}
    virtual void ResumeTextures() {}
    // The view's own save record, written after the part's model and kind.
    virtual bool Save(fileimage::CFileImageMaker& maker) = 0;
    virtual bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) = 0;

    // Each kind reads its own save record and EX node; the part makes the
    // view of the stored kind first. Links to other parts in the node are
    // read through numberOf, the function the part's model reads its own
    // links with.
    virtual bool Load(int version, fileimage::CFileImageAnalyser& reader) = 0;
    virtual bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) = 0;

protected:
    ~CGUIView() = default;
};

} // namespace partsengine
