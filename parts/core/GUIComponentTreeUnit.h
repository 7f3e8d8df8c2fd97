#pragma once

#include <cstdint>

namespace partsengine {

class CGUIComponent;
class CGUIComponentList;
class CGUIModel;

// A part's place in its tree. The links are numbers in the models (the
// parent's number, the ordered child numbers), resolved in the part's list;
// a part taken from its parent goes to its layer's root, never loose, and
// no part becomes its own ancestor.
class CGUIComponentTreeUnit {
public:
    // The deepest a part may hang below its top (a layer root is at 0). The
    // tree walks recurse once a level; no game nests anywhere near this, and
    // a damaged image or a runaway script is refused before the stack is.
    static constexpr int kMaxTreeDepth = 256;

    CGUIComponentTreeUnit(CGUIComponent* part, CGUIComponentList* list, CGUIModel* model)
        : m_part(part), m_list(list), m_model(model)
    {
    }
    virtual ~CGUIComponentTreeUnit() = default;
    CGUIComponentTreeUnit(const CGUIComponentTreeUnit&) = delete;
    CGUIComponentTreeUnit& operator=(const CGUIComponentTreeUnit&) = delete;

    // Null for number 0 or a missing part.
    CGUIComponent* GetParent() const;
    // The parent GetParent found last, while the parent number and the
    // list's generation are those it was found under; null otherwise.
    CGUIComponent* GetKeptParent(int number, std::uint64_t generation) const
    {
        return number == m_keptParentNumber && generation == m_keptGeneration ? m_keptParent : nullptr;
    }
    // Makes the numbered part (created when missing) a child of this one:
    // its parent number changes, but its number is not yet put in this
    // part's child list. False for a bad number, a layer root, a cycle or a
    // part that would hang deeper than kMaxTreeDepth.
    bool AddChild(int number);
    // AddChild, then the number goes in at the position (below 1: first; at
    // or past the count: last).
    bool InsertChild(int position, int number);
    // The child goes to the end of the layer root's children.
    void RemoveChild(int number);
    void RemoveAllChildren();
    void DetachFromParent();
    // When the part is deleted: its children go to the layer root, and its
    // number leaves its parent's child list.
    void DetachAll();
    // Whether making child a child of this part closes a loop; reports it.
    bool HasCycle(CGUIComponent* child) const;
    // Whether child and its subtree, hung below this part, would reach
    // deeper than kMaxTreeDepth; tells the developer log.
    bool IsTooDeep(CGUIComponent* child) const;
    // Rebuilds the links of the subtree from the stored child lists.
    void RelinkTree();
    // RelinkTree for a layer root of a list just loaded, with every part
    // loose and no stored child list looping or running too deep, as long
    // as no part is listed twice in the subtree: false, with the links made
    // so far, at the first part listed again.
    bool LinkPartsListedOnce();
    // For a part its list has let go of: no link resolves any more.
    void ForgetList() { m_list = nullptr; }

private:
    // The layer root this part's children go to, or null when they stay.
    CGUIComponent* FindRootTakingChildren() const;
    // Moves a listed child below the root, or drops a number without a part.
    void HandChildToRoot(int number, CGUIComponent& root);

    CGUIComponent* m_part;
    CGUIComponentList* m_list;
    CGUIModel* m_model;
    // The parent as last found, while the list has made and deleted no part
    // and the parent number is the same.
    mutable CGUIComponent* m_keptParent = nullptr;
    mutable int m_keptParentNumber = 0;
    mutable std::uint64_t m_keptGeneration = 0;
};

} // namespace partsengine
