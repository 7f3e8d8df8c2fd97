#pragma once

#include "parts/core/GUIInputController.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/ZSortOrder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CLLParts;
class CZSortData;
class IEventObserver;

// One layer: a root part under which the layer's parts hang, an auxiliary
// part that is its default input target, its input, and the part that had
// the focus at the last update. Both layer parts are system parts.
class CGUIController {
public:
    CGUIController(CGUIComponent* auxiliary, CGUIComponent* root, CGUIComponentList* list,
                   IEventObserver* observer);
    virtual ~CGUIController();
    CGUIController(const CGUIController&) = delete;
    CGUIController& operator=(const CGUIController&) = delete;

    // The two layer parts' comments (debug mode only).
    void NameLayerParts();
    void Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2, bool isCurrent,
                const std::string& stackText);
    // The tree's update without input, sorting or drawing.
    void UpdateParts(int t0, int t1, bool messageWindowShown, float effect1, float effect2);
    void EnqueueSprites(const std::vector<CZSortData*>& sorted);

    CGUIComponent* GetRoot() const { return m_root; }
    int GetRootNumber() const;
    CGUIComponent* GetAuxiliaryPart() const { return m_auxiliary; }
    CGUIInputController& GetInputController() { return m_input; }
    const CGUIInputController& GetInputController() const { return m_input; }
    CGUIComponent* GetFocusedPart() const { return m_focused; }
    // Forgets the part when it is the remembered focused one.
    void ForgetFocusedPart(const CGUIComponent* part);
    // The layer's parts in input order, as sorted by the last update.
    const std::vector<CZSortData*>& GetSortedParts() const { return m_sorted; }

private:
    // What the keys a walk of the tree gives follow besides the parts'
    // blenders, and whether a blender was given a stamp: while all of it
    // stays, the keys collected again are the ones gathered before.
    struct SKeysInputs {
        std::uint64_t keysEpoch = 0;
        std::uint64_t lastBlenderStamp = 0;
        std::uint64_t generation = 0;
        std::uint64_t cameraSerial = 0;
        float windowScale = 0.0f;
        int rootZ = 0;
        bool operator==(const SKeysInputs&) const = default;
    };
    SKeysInputs TakeKeysInputs(float windowScale) const;
    // Every part under the root, ascending by (Z, screen y, screen x).
    void SortParts();
    // The tree's update at the window's scale; with keys, the update walk
    // gathers the parts' input-order keys into them.
    void UpdateTree(int t0, int t1, bool messageWindowShown, float effect1, float effect2, float windowScale,
                    std::vector<CZSortData*>* keys);

    // The layer root's parent for the frame: the camera and the message
    // window's state. Its stamp stays while they do, so that a root nothing
    // was written to keeps its blender and folds nothing.
    const CPartsModelBlender& TakeRootParent(bool messageWindowShown, float effect1, float effect2);

    CGUIComponent* m_root;
    CGUIComponentList* m_list;
    CGUIComponent* m_auxiliary;
    CGUIInputController m_input;
    CGUIComponent* m_focused = nullptr;
    std::vector<CZSortData*> m_sorted;
    // What m_sorted was gathered under, once an update made it.
    SKeysInputs m_sortedUnder;
    bool m_sortedKnown = false;
    // The keys the last update walk gathered.
    std::vector<CZSortData*> m_gathered;
    CZSortOrder m_order;
    // What TakeRootParent gave last.
    CPartsModelBlender m_rootParent;
    // The plain parts of one enqueue, kept for its storage.
    std::vector<CLLParts*> m_drawn;
};

} // namespace partsengine
