#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/core/EventSubject.h"
#include "parts/core/GUIView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxModel.h"

#include <vector>

namespace partsengine {

class CGUICheckBoxView;
class CGUIComponent;
class CGUIComponentList;
class CLLPartsFactory;

// The radio-button box (kind 9): an invisible part that keeps at most one
// of its check box parts checked and a checked one from being unchecked by
// the user. It hears every change of their check states and answers it;
// when the user checks another box it reports Changed.
class CGUIRadioButtonBoxView final : public common::SuicideRefCounter<CGUIView>,
                                     public IEventObserver,
                                     public IEventSender {
public:
    static constexpr int kKind = 9;

    CGUIRadioButtonBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    // Listed parts that exist are made check boxes and observed; numbers
    // of parts that do not exist, and the box's own, leave the list.
    void AttachCheckBoxes() override;
    // Only a check box part other than the box's own; a checked one is
    // unchecked first while another listed box is checked.
    void AddCheckBox(int number);
    void RemoveCheckBox(int number);
    void ClearCheckBoxes();
    bool IsAnyChecked();
    bool ContainsCheckBox(int number) const { return m_model.Contains(number); }
    int GetCheckBoxCount() const { return m_model.GetCount(); }
    int GetCheckBoxAt(int index) const { return m_model.GetAt(index); }

    int GetKind(int state) override
    {
        (void)state;
        return kKind;
    }
    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy) override;
    bool IsFocused() override { return false; }
    void SetFocused(bool focused) override { (void)focused; }
    void GetSize(int& width, int& height, int state) override;
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    int GetVisualState() override { return 1; }
    void CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                             std::vector<CPartsInputWorker*>& deferredTargets, bool deferred) override;
    void PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred) override;
    bool HitTest(int x, int y, int state) override;
    bool IsOnCursor() override { return false; }
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    // Within a list load the list relinks every box once all its parts
    // exist; a single part's load asks the part to do it.
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    // What the check boxes send: their state changes are answered, Changed
    // is dropped, the rest goes on.
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CEventSubject& GetSubject() { return m_subject; }
    CGUIRadioButtonBoxModel& GetModel() { return m_model; }

private:
    ~CGUIRadioButtonBoxView() override;

    // The part's check box view, the part made one first; null without the
    // part and for the box's own part, which stays a box.
    CGUICheckBoxView* CheckBoxOf(int number);
    void Observe(CGUIComponent* part);
    void StopObserving(CGUIComponent* part);
    // The observed check box that sent; null for any other sender.
    CGUICheckBoxView* FindSender(IEventSender* sender) const;
    void OnCheckChanged(IEventSender* sender);

    CEventSubject m_subject;
    CGUIRadioButtonBoxModel m_model;
    CGUIComponent* m_part;
    CGUIComponentList* m_list;
    // The check boxes the box observes: the part, held so that the box can
    // always take itself off the view, whichever of the two goes first, and
    // the view observed (a part that got a new view since has dropped it).
    struct SObserved {
        CGUIComponent* part;
        CGUICheckBoxView* view;
    };
    std::vector<SObserved> m_observed;
    // False while the box itself changes check states.
    bool m_guard = true;
};

} // namespace partsengine
