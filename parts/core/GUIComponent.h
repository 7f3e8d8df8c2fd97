#pragma once

#include "foundation/common/PrefetchLines.h"
#include "foundation/common/RecycledBlocks.h"
#include "foundation/common/RefCounter.h"
#include "parts/core/AlphaClipperPart.h"
#include "parts/core/EventSubject.h"
#include "parts/core/GUIComponentTreeUnit.h"
#include "parts/core/GUIModel.h"
#include "parts/core/KeptChildren.h"
#include "parts/core/KeptTransformStep.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsTransformStep.h"
#include "parts/core/WriteIfChanged.h"
#include "parts/core/ZSortData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IEXTreeReader;
class ISurface;

namespace fileimage {
class CFileImageAnalyser;
} // namespace fileimage

namespace partsengine {

class CGUIComponentList;
class CGUIController;
class CGUIPartsView;
class CGUIView;
class CLLPartsFactory;
class CSpriteSurface;

// A part: a number, a model of the properties every part shares, a view
// that gives it its kind (a widget, or a plain part showing sprites), a
// place in its layer's tree, the events it sends and the blended state of
// its last update. Counted; its component list holds the reference that
// keeps it, controllers hold one on their layer parts.
class CGUIComponent final : public common::SuicideRefCounter<IAlphaClipperPart>,
                            public IEventObserver,
                            public IEventSender {
public:
    // Starts as a plain part (kind 16) with four empty CG sprites. The owner
    // is the widget part that made this one for itself, or null.
    CGUIComponent(int number, CGUIComponentList* list, const CLLPartsFactory* factory, CGUIComponent* owner);
    // Made and let go of by the thousand on every parts-state load.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CGUIComponent>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CGUIComponent>::Give(block, size);
    }

    // --- Kind ---
    // Makes the part the kind; for kinds above 16 the state's sprite type.
    // A negative kind leaves a plain part. A state outside 0 to 3 changes
    // nothing for sprite kinds.
    void SetType(int kind, int state);
    CGUIView* EnsureVerticalScrollbarView() { return EnsureView(2); }
    CGUIView* EnsureHorizontalScrollbarView() { return EnsureView(3); }
    CGUIView* EnsureListBoxView() { return EnsureView(5); }
    CGUIView* EnsureComboBoxView() { return EnsureView(6); }
    CGUIView* EnsureMultiTextBoxView() { return EnsureView(7); }
    CGUIView* EnsureLayoutBoxView() { return EnsureView(8); }
    CGUIView* EnsureRadioButtonBoxView() { return EnsureView(9); }
    CGUIView* EnsureMessageWindowView() { return EnsureView(10); }
    CGUIView* EnsureSpinBoxView() { return EnsureView(11); }
    CGUIView* EnsurePanelView() { return EnsureView(12); }
    CGUIView* EnsureFormView() { return EnsureView(13); }
    CGUIView* EnsureFormGroupView() { return EnsureView(14); }
    CGUIView* EnsureUserComponentView() { return EnsureView(15); }
    CGUIPartsView* EnsurePartsView();
    // The view when it is of the kind (a widget kind whose view is not
    // built yet never is); null otherwise.
    CGUIView* GetViewOfKind(int kind) const;
    // Borrowed; never null.
    CGUIView* GetView() const { return m_view; }
    // Null when the part is a widget.
    CGUIPartsView* GetPartsView() const;
    int GetKind(int state) const;
    int GetViewKind() const;
    void RememberViewSize();
    bool IsInputKind() const;

    // --- Per frame, save and EX ---
    void Update(int t0, int t1, const CPartsModelBlender& parent, int dx, int dy);
    // The same for a layer root, which also gathers the layer's input-order
    // keys as CollectZSortData would after the update: each part's key is
    // taken once its own update is done, before its children's. The window
    // scale is the one the keys' screen places are worked out with.
    void UpdateAndCollect(int t0, int t1, const CPartsModelBlender& parent, float windowScale,
                          std::vector<CZSortData*>& records);
    // The model record, then the view kind and the view's record.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // Links to other parts are written through nameOf and read through
    // numberOf (an activity's names); without them, as part numbers.
    bool WriteEXText(const std::string& prefix, std::string& out, const CGUIModel::NumberToName& nameOf = {}) const;
    // False, leaving a plain part, on a bad kind or a failed read.
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf = {});

    // --- Geometry ---
    void SetPos(float x, float y);
    float GetPosX() const;
    float GetPosY() const;
    float GetDrawPosX() const;
    float GetDrawPosY() const;
    void GetOriginOffset(float& x, float& y, int state) const;
    void GetScreenPos(float& x, float& y) const;
    float GetScreenX() const;
    float GetScreenY() const;
    // Top-left, top-right, bottom-left, bottom-right, x then y.
    void GetScreenCorners(float (&corners)[8], int state) const;
    void SetClipArea(int x, int y, int width, int height);
    int GetAbsoluteZ() const;
    int GetMaxAbsoluteZ() const;
    void CollectTransformChain(std::vector<SPartsTransformStep>& steps) const;

    // --- Tree and lookup ---
    // Asked several times a frame of every part: a part without a parent
    // number, and the parent kept while the tree stays, answer without a
    // call.
    CGUIComponent* GetParent() const
    {
        if (!m_list || m_model.parentNumber <= 0)
            return nullptr;
        if (CGUIComponent* kept = m_tree.GetKeptParent(m_model.parentNumber, m_list->GetGeneration()))
            return kept;
        return m_tree.GetParent();
    }
    bool HasParent() const { return GetParent() != nullptr; }
    CGUIComponent* FindLayerRoot();
    int IndexOfChild(int number) const;
    int GetTopOwnerNumber() const;
    CGUIComponent* GetAlphaClipperPart() const;
    bool IsAlphaClipperInTree() const;
    int GetScrollLinkOffset(int number) const;
    float GetScrollAlphaLinkRate(int number) const;
    bool GetCheckBoxLinkVisible() const;
    bool IsWheelEnabled() const;
    bool IsTextureSuspended() const;
    std::string GetEffectSoundName(int slot) const;
    void SetComment(const std::string& text);

    // --- Focus, visual state and events ---
    int GetVisualState() const;
    // The same for the part's parent, found already (or null).
    int GetVisualStateUnder(const CGUIComponent* parent) const;
    int GetParentVisualState() const;
    void UnfocusTree();
    CGUIComponent* FindFocusedPart();
    void RaiseFocus();
    void RaiseLostFocus();
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;
    static void BubbleEvent(CGUIComponent* part, CGUIComponent* from, IEventSender* sender, const IEventArgs& args);
    void AddObserver(IEventObserver* observer) { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer);
    void DropFocusBeforeMove();

    // --- Collections (depth first, children in child order) ---
    void CollectZSortData(std::vector<CZSortData*>& records);
    void CollectUserValues(std::vector<int>& values) const;
    void CollectPartNumbers(std::vector<int>& numbers) const;
    void CollectSprites(std::vector<CSpriteSurface*>& sprites, int state);
    void RelinkChildren() { m_tree.RelinkTree(); }
    // A radio-button box links the check boxes of its tree; other parts do
    // nothing. Called once every part of a load or an activity read exists.
    void AttachCheckBoxes();

    // The list lets go of the part: it drops the focus of its layer, its
    // use of an alpha clipper and its place in the tree, and forgets the
    // list, so that others who still hold it find it alone. Once.
    void LeaveList();
    // A part's release writes to three blocks, each found through the one
    // before: the part, its view and a plain part's state sprites holder.
    // A walk releasing parts that have left the cache asks for them in
    // steps, each reading only lines asked for at the step before: step 3
    // asks for the part's lines, step 2 for its view's, and step 1, the
    // walk's step before the release, for the state holder's.
    static constexpr int kReleaseSteps = 3;
    void AskForReleaseLines(int step) const;

    // --- Plain members ---
    int GetNumber() const { return m_number; }
    const CGUIModel& GetModel() const { return m_model; }
    // The model to write: the part takes it as changed, and works out the
    // values it folds into its blender afresh at its next update. Write
    // through it at once: a reference kept past that update writes unseen.
    CGUIModel& EditModel()
    {
        ++m_valuesEpoch;
        return m_model;
    }
    // Stores the value only when it differs, and only then takes the model
    // as changed: what an update sets on resting parts every frame leaves
    // their kept values standing.
    template <class T>
    void WriteModelIfChanged(T CGUIModel::*field, const T& value)
    {
        WriteValueIfChanged(m_model.*field, value);
    }
    // The same for a sound name (slot as for CGUIModel::SetSoundName).
    void WriteSoundNameIfChanged(int slot, const std::string& name)
    {
        const auto& names = m_model.GetSoundNames();
        if (slot >= 0 && std::size_t(slot) < names.size() && names[std::size_t(slot)] != name)
            EditModel().SetSoundName(slot, name);
    }
    CGUIComponentTreeUnit& GetTreeUnit() { return m_tree; }
    // Asks for what linking the part into a tree reads beside its model's
    // links: its tree unit, whether it is a layer root and its child
    // numbers. For a pass over many parts that have left the cache, ahead
    // of a walk down their trees.
    void PrefetchTreeLinks() const
    {
        common::PrefetchLines<sizeof(m_tree)>(&m_tree);
        __builtin_prefetch(&m_controller, 0, 3);
        __builtin_prefetch(m_model.GetChildNumbers().data(), 0, 3);
    }
    CGUIComponentList* GetList() const { return m_list; }
    CGUIComponent* GetOwner() const { return m_owner; }
    const CLLPartsFactory* GetFactory() const { return m_factory; }
    const CPartsModelBlender& GetBlender() const { return m_blender; }
    // Changes with every write of the blender: what was worked out from the
    // blender holds while this stays the same.
    std::uint64_t GetBlenderStamp() const { return m_blenderStamp; }
    CZSortData& GetZSortData() { return m_zsort; }
    CEventSubject& GetSubject() { return m_subject; }
    bool IsSystemPart() const { return m_systemPart; }
    void SetSystemPart(bool on) { m_systemPart = on; }
    CGUIController* GetController() const { return m_controller; }
    // A part with a controller is the root of its layer.
    void SetController(CGUIController* controller) { m_controller = controller; }
    bool IsLayerRoot() const { return m_controller != nullptr; }
    // A layer's root or another part of the engine's own: a list that is
    // cleared lets go of these after the others.
    bool IsLayerPart() const { return IsLayerRoot() || m_systemPart; }
    void SetExtraOffset(int pair, float x, float y);
    bool GetClipInheritance() const { return m_clipInheritance; }
    void SetClipInheritance(bool on) { m_clipInheritance = on; }
    int GetOnCursorFadeTime() const { return m_onCursorFadeTime; }
    void SetOnCursorFadeTime(int ms) { m_onCursorFadeTime = ms; }
    // Looks that input must not change (the visual-state lock).
    bool GetVisualStateLock() const { return m_model.lookHeld; }

    // IEventSender: the messages of this part's events carry its number and
    // user value.
    std::int32_t GetEventPartNumber() const override { return m_number; }
    std::int32_t GetEventUserValue() const override { return m_model.userValue; }
    // IAlphaClipperPart.
    ISurface* GetAlphaClipperSurface() override;
    ririduri::CSprite* GetAlphaClipperSprite() override;

private:
    ~CGUIComponent() override;

    CGUIView* EnsureView(int kind);
    // The old view released and a new one of the kind made; a plain part for
    // kinds from 16 up and for kinds without a creator.
    void ReplaceView(int kind);
    void ReleaseView();
    // Where an update walk puts the keys it gathers: the keys of the parts
    // below top, with the window's factor asked once for the walk.
    struct SKeyWalk {
        std::vector<CZSortData*>& records;
        const CGUIComponent* top;
        float windowScale;
    };
    void UpdateTree(int t0, int t1, const CPartsModelBlender& parent, int dx, int dy, SKeyWalk* keys,
                    int parentZ);
    // The part's key from its blender, listed unless it is the walk's top;
    // gives the part's absolute Z.
    int TakeKey(SKeyWalk& keys, int parentZ);
    void UpdateOnCursorShowRate(int elapsed);
    void CollectChildrenZSortData(std::vector<CZSortData*>& records, int absoluteZ);
    void UpdateLinks();
    // The model values folded into the blender this frame.
    SPartsModelValues BlendValues() const;
    // Whether the blender of the last update is what the parent's blender
    // folds into with the kept values, without folding them, for values
    // that name no alpha clipper.
    bool IsFoldKept(const CPartsModelBlender& parent) const;
    // Whether m_keptValues are what BlendValues would give, and the link
    // results what the links would give, without asking them: nothing they
    // are made of was written since, and nothing comes from outside the
    // part (a rate of the view's size, an alpha clipper, a link).
    bool AreValuesKept() const;
    // Stores a value BlendValues reads, moving m_valuesEpoch when it differs
    // (floats by their bits: -0 written over 0 is kept, as by assignment).
    template <class T>
    void WriteValueIfChanged(T& field, const T& value)
    {
        if (StoreIfChanged(field, value))
            ++m_valuesEpoch;
    }
    // Folds them; the blender keeps its stamp when it comes out the same.
    void RefreshBlender(const CPartsModelBlender& parent, const SPartsModelValues& values);
    // Point (0, 0) of the part through its blender, in view pixels.
    void ScreenPoint(float localX, float localY, float& x, float& y) const;

    // What the frame update reads of every part comes first: the view, the
    // link results and what the blender was last folded from, then the
    // model, whose first lines hold its values the frame reads.
    CGUIView* m_view = nullptr;
    CGUIComponentList* m_list;
    int m_scrollXLinkOffset = 0;
    int m_scrollYLinkOffset = 0;
    float m_scrollAlphaLinkRate = 1.0f;
    bool m_checkBoxLinkVisible = true;
    bool m_messageWindowShown = false;
    bool m_clipInheritance = true;
    bool m_keptClipInheritance = true;
    // When m_keptValues were taken, the model named something outside the
    // part that they or the link results are made of.
    bool m_valuesReadOutside = true;
    float m_extraOffsets[2][2] = {};
    // What m_blender was last folded from.
    std::uint64_t m_keptParentStamp = 0;
    // Moves with every write that may change what BlendValues reads: each
    // hand-out of the model to write (EditModel), and the part's own
    // writes of its model and of the link results and offsets it keeps.
    std::uint64_t m_valuesEpoch = 0;
    // m_valuesEpoch when m_keptValues were last taken (never at first).
    std::uint64_t m_keptValuesEpoch = ~std::uint64_t(0);
    // Before the model: a plain part's frame asks its parent of it, and the
    // draw pass then finds the part's key on one line.
    CGUIComponentTreeUnit m_tree;
    CGUIModel m_model;
    // The part's key in its layer's input order.
    CZSortData m_zsort;
    // The children the model's child numbers name, for the frame's walks.
    CKeptChildren m_children;
    CPartsModelBlender m_blender;
    std::uint64_t m_blenderStamp = 1;
    // Read only when something was written to the part or its parent's
    // blender changed.
    SPartsModelValues m_keptValues;
    // The part's own step of m_blender's transform, as last worked out.
    CKeptTransformStep m_keptStep;

    CEventSubject m_subject;
    int m_number;
    int m_onCursorFadeTime = 100;
    float m_messageWindowEffect1 = 1.0f;
    float m_messageWindowEffect2 = 1.0f;
    CGUIComponent* m_owner;
    const CLLPartsFactory* m_factory;
    bool m_systemPart = false;
    CGUIController* m_controller = nullptr;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    bool m_leftList = false;
};

} // namespace partsengine
