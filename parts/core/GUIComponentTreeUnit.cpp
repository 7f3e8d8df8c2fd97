#include "parts/core/GUIComponentTreeUnit.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/PartsTexts.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace partsengine {

CGUIComponent* CGUIComponentTreeUnit::GetParent() const
{
    const int number = m_model->parentNumber;
    if (number <= 0 || !m_list)
        return nullptr;
    // Asked several times a frame for every part.
    if (number != m_keptParentNumber || m_list->GetGeneration() != m_keptGeneration || !m_keptParent) {
        m_keptParent = m_list->FindComponent(number);
        m_keptParentNumber = number;
        m_keptGeneration = m_list->GetGeneration();
    }
    return m_keptParent;
}

bool CGUIComponentTreeUnit::AddChild(int number)
{
    if (!CGUIComponentList::ValidatePartNumber(number))
        return false;
    CGUIComponent* child = m_list ? m_list->GetComponent(number) : nullptr;
    if (!child || child->IsLayerRoot() || IsTooDeep(child) || HasCycle(child))
        return false;
    if (m_part->FindLayerRoot() == child->FindLayerRoot())
        child->DropFocusBeforeMove();
    if (CGUIComponent* oldParent = child->GetParent())
        oldParent->EditModel().RemoveChildNumber(number);
    child->EditModel().parentNumber = m_part->GetNumber();
    return true;
}

bool CGUIComponentTreeUnit::InsertChild(int position, int number)
{
    if (!AddChild(number))
        return false;
    std::vector<std::int32_t>& children = m_model->EditChildNumbers();
    if (position >= int(children.size()))
        children.push_back(number);
    else
        children.insert(children.begin() + std::max(position, 0), number);
    return true;
}

void CGUIComponentTreeUnit::RemoveChild(int number)
{
    if (CGUIComponent* root = FindRootTakingChildren())
        HandChildToRoot(number, *root);
}

void CGUIComponentTreeUnit::RemoveAllChildren()
{
    // Handing a child to the root leaves the root the same, so it is found
    // once for all of them.
    CGUIComponent* root = FindRootTakingChildren();
    if (!root)
        return;
    const std::vector<std::int32_t> children = m_model->GetChildNumbers();
    for (int number : children)
        HandChildToRoot(number, *root);
}

CGUIComponent* CGUIComponentTreeUnit::FindRootTakingChildren() const
{
    if (!m_list || m_part->IsLayerRoot())
        return nullptr;
    return m_part->FindLayerRoot();
}

void CGUIComponentTreeUnit::HandChildToRoot(int number, CGUIComponent& root)
{
    const std::vector<std::int32_t>& children = m_model->GetChildNumbers();
    if (std::find(children.begin(), children.end(), number) == children.end())
        return;
    // A number without a part only leaves the list: making a part here
    // would hang it under a layer while parts are being deleted.
    if (CGUIComponent* child = m_list->FindComponent(number)) {
        child->EditModel().parentNumber = root.GetNumber();
        root.EditModel().AppendChildNumber(number);
    }
    m_model->RemoveChildNumber(number);
}

void CGUIComponentTreeUnit::DetachFromParent()
{
    if (m_part->IsLayerRoot())
        return;
    CGUIComponent* parent = GetParent();
    CGUIComponent* root = parent ? m_part->FindLayerRoot() : nullptr;
    if (!root)
        return;
    parent->EditModel().RemoveChildNumber(m_part->GetNumber());
    root->EditModel().AppendChildNumber(m_part->GetNumber());
    m_model->parentNumber = root->GetNumber();
}

void CGUIComponentTreeUnit::DetachAll()
{
    // The parts a cleared list lets go of have mostly left their trees
    // already: nothing to look for.
    if (m_model->parentNumber <= 0 && m_model->GetChildNumbers().empty())
        return;
    RemoveAllChildren();
    if (CGUIComponent* parent = GetParent())
        parent->EditModel().RemoveChildNumber(m_part->GetNumber());
}

bool CGUIComponentTreeUnit::HasCycle(CGUIComponent* child) const
{
    // Trees are relinked part by part on every load: the walk stays cheap
    // (a short list scanned for the usual shallow trees, a set for deep
    // ones), and the path is put into words only for the report.
    constexpr std::size_t kScanned = 32;
    // Most chains up end soon without meeting the child: they keep nothing.
    std::size_t steps = 0;
    const CGUIComponent* up = m_part;
    for (; up && up != child && steps < kScanned; up = up->GetParent())
        ++steps;
    if (!up)
        return false;
    std::vector<const CGUIComponent*> walked{child};
    std::unordered_set<const CGUIComponent*> deep;
    for (const CGUIComponent* part = m_part; part; part = part->GetParent()) {
        bool seen = false;
        if (walked.size() < kScanned) {
            seen = std::find(walked.begin(), walked.end(), part) != walked.end();
        } else {
            if (deep.empty())
                deep.insert(walked.begin(), walked.end());
            seen = !deep.insert(part).second;
        }
        walked.push_back(part);
        if (!seen)
            continue;
        std::string path = FormatString(texts::kCycleChild, child->GetNumber());
        for (std::size_t i = 1; i < walked.size(); ++i)
            path += FormatString(" -> %d", walked[i]->GetNumber());
        path += texts::kCycleParent;
        usernotice::Error(FormatString(texts::kCycle, path.c_str()));
        return true;
    }
    return false;
}

bool CGUIComponentTreeUnit::IsTooDeep(CGUIComponent* child) const
{
    // The walk up stops one step past the bound, so a refused link costs no
    // more than an accepted one, whatever a damaged chain above holds.
    int depth = 0;
    for (const CGUIComponent* part = GetParent(); part && depth <= kMaxTreeDepth; part = part->GetParent())
        ++depth;
    // Levels below the child: only its linked children count (a stored child
    // list not yet relinked hangs nothing), each part once.
    int levels = 0;
    const int allowed = kMaxTreeDepth - depth - 1;
    std::vector<const CGUIComponent*> level;
    std::unordered_set<const CGUIComponent*> seen;
    // A part without linked children (most of them, and every part while a
    // loaded tree is relinked from the top) adds no level and keeps nothing.
    const auto hasLinkedChild = [this](const CGUIComponent* part) {
        for (int number : part->GetModel().GetChildNumbers()) {
            const CGUIComponent* below = m_list ? m_list->FindComponent(number) : nullptr;
            if (below && below->GetModel().parentNumber == part->GetNumber())
                return true;
        }
        return false;
    };
    if (hasLinkedChild(child)) {
        level.push_back(child);
        seen.insert(child);
    }
    while (!level.empty() && levels <= allowed) {
        std::vector<const CGUIComponent*> next;
        for (const CGUIComponent* part : level) {
            for (int number : part->GetModel().GetChildNumbers()) {
                const CGUIComponent* below = m_list ? m_list->FindComponent(number) : nullptr;
                if (below && below->GetModel().parentNumber == part->GetNumber() && seen.insert(below).second)
                    next.push_back(below);
            }
        }
        if (!next.empty())
            ++levels;
        level = std::move(next);
    }
    if (depth < kMaxTreeDepth && levels <= allowed)
        return false;
    WriteDebugLog(FormatString(texts::kTooDeep, kMaxTreeDepth, child->GetNumber(), m_part->GetNumber()));
    return true;
}

void CGUIComponentTreeUnit::RelinkTree()
{
    if (!m_list)
        return;
    const std::vector<std::int32_t> stored = m_model->GetChildNumbers();
    m_model->EditChildNumbers().clear();
    for (int number : stored) {
        if (m_list->FindComponent(number) && AddChild(number))
            m_model->EditChildNumbers().push_back(number);
    }
    const std::vector<std::int32_t> rebuilt = m_model->GetChildNumbers();
    for (int number : rebuilt) {
        if (CGUIComponent* child = m_list->GetComponent(number))
            child->RelinkChildren();
    }
}

bool CGUIComponentTreeUnit::LinkPartsListedOnce()
{
    // Below a layer root every part is loose until it is linked, so a part
    // already linked is one listed before. Without such parts AddChild has
    // nothing to refuse but layer roots (the lists neither loop nor run too
    // deep) and nothing to move: each child is simply linked.
    if (!m_list)
        return true;
    std::vector<std::int32_t>& children = m_model->EditChildNumbers();
    std::erase_if(children, [this](int number) {
        const CGUIComponent* child = m_list->FindComponent(number);
        return !child || child->IsLayerRoot();
    });
    // A part listed twice is met linked at its second listing, whichever
    // comes first.
    for (int number : children) {
        CGUIComponent* child = m_list->FindComponent(number);
        if (child->GetModel().parentNumber != 0)
            return false;
        child->EditModel().parentNumber = m_part->GetNumber();
        if (!child->GetTreeUnit().LinkPartsListedOnce())
            return false;
    }
    return true;
}

} // namespace partsengine
