#include "parts/core/GUIComponentList.h"

#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIView.h"
#include "parts/core/PartsList.h"
#include "parts/core/PartsTexts.h"

#include <algorithm>
#include <iterator>

namespace partsengine {

CGUIComponentList::CGUIComponentList(IEventObserver* observer, const CLLPartsFactory* factory)
    : m_observer(observer), m_factory(factory), m_numbers(kFirstOwnNumber, kMaxOwnNumbers)
{
}

CGUIComponentList::~CGUIComponentList()
{
    DetachAndClear();
}

CPartsList* CGUIComponentList::GetPage(int number)
{
    if (number < 1)
        return nullptr;
    const int index = number / CPartsList::kCapacity;
    if (m_cachedPage && m_cachedIndex == index)
        return m_cachedPage;
    auto& page = m_pages[index];
    if (!page)
        page = std::make_unique<CPartsList>(this, index);
    m_cachedIndex = index;
    m_cachedPage = page.get();
    return m_cachedPage;
}

CPartsList* CGUIComponentList::FindPage(int number) const
{
    if (number < 1)
        return nullptr;
    const int index = number / CPartsList::kCapacity;
    if (m_cachedPage && m_cachedIndex == index)
        return m_cachedPage;
    const auto it = m_pages.find(index);
    return it == m_pages.end() ? nullptr : it->second.get();
}

CGUIComponent* CGUIComponentList::GetComponent(int number)
{
    CPartsList* page = GetPage(number);
    if (!page)
        return nullptr;
    if (CGUIComponent* part = page->Find(number))
        return part;
    return page->CreateComponent(number);
}

CGUIComponent* CGUIComponentList::FindComponent(int number) const
{
    const CPartsList* page = FindPage(number);
    return page ? page->Find(number) : nullptr;
}

bool CGUIComponentList::ValidatePartNumber(int number)
{
    if (number > 0)
        return true;
    ShowScriptErrorBox(FormatString(texts::kInvalidPartNumber, number));
    return false;
}

void CGUIComponentList::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    std::vector<CPartsList*> pages;
    for (const auto& [index, page] : m_pages)
        pages.push_back(page.get());
    for (CPartsList* page : pages)
        page->ForEachComponent(function);
}

void CGUIComponentList::ReleaseAlphaClipper(int number)
{
    if (number > 0)
        m_alphaClippers.ReleaseUse(number);
}

bool CGUIComponentList::DeleteComponent(int number)
{
    CPartsList* page = FindPage(number);
    return page && page->DeleteComponent(number);
}

void CGUIComponentList::DeleteNumbers(const std::vector<int>& numbers)
{
    for (const auto& [index, page] : m_pages)
        page->DeleteNumbers(numbers);
}

void CGUIComponentList::Clear()
{
    const bool unhung = UnhangLeavingParts();
    for (const auto& [index, page] : m_pages) {
        if (unhung)
            page->DeleteAllButLayerPartsUnhung();
        else
            page->DeleteAllButLayerParts();
    }
    for (const auto& [index, page] : m_pages)
        page->DeleteAll();
    m_pages.clear();
    m_cachedIndex = 0;
    m_cachedPage = nullptr;
}

bool CGUIComponentList::UnhangLeavingParts()
{
    // A part deleted on its own hands its children to its layer's root and
    // leaves its parent's child list: a root holding a few hundred parts
    // makes that a search of the root's list for every part a clear lets go
    // of. Where nobody can tell the difference, the parts that go are taken
    // out of their trees here at once, and the layer parts keep what the
    // deletions one by one would have left them: their child lists less the
    // parts that go. Nobody can tell when a stack forgets a deleted part's
    // focus, no part that goes is focused (its lost focus would travel up
    // its parents), held elsewhere (its links would outlive the list) or a
    // widget (whose own children leave their parents as they go), no layer
    // part hangs below one that goes, and every child list names children
    // whose parent it is, each once. The parts that go lose their own links
    // as each of them goes: the walk that deletes them meets them anyway.
    if (!m_stack)
        return false;
    std::vector<CGUIComponent*> staying;
    bool quiet = true;
    VisitComponents([&](CGUIComponent& part) {
        if (!quiet)
            return;
        if (part.IsLayerPart()) {
            const CGUIComponent* parent = part.GetParent();
            quiet = !parent || parent->IsLayerPart();
            staying.push_back(&part);
        } else {
            quiet = part.GetReferenceCount() == 1 && part.GetPartsView() && !part.GetView()->IsFocused();
        }
        for (const int child : part.GetModel().GetChildNumbers()) {
            const CGUIComponent* below = FindComponent(child);
            if (below && below->GetModel().parentNumber != part.GetNumber())
                quiet = false;
        }
    });
    if (!quiet)
        return false;
    const auto leaves = [this](int number) {
        const CGUIComponent* part = FindComponent(number);
        return part && !part->IsLayerPart();
    };
    std::vector<int> named;
    for (const CGUIComponent* part : staying) {
        named.clear();
        std::copy_if(part->GetModel().GetChildNumbers().begin(), part->GetModel().GetChildNumbers().end(),
                     std::back_inserter(named), leaves);
        std::sort(named.begin(), named.end());
        if (std::adjacent_find(named.begin(), named.end()) != named.end())
            return false;
    }
    for (CGUIComponent* part : staying)
        std::erase_if(part->EditModel().EditChildNumbers(), leaves);
    return true;
}

void CGUIComponentList::DetachAndClear()
{
    Clear();
    m_stack = nullptr;
}

std::size_t CGUIComponentList::GetCount() const
{
    std::size_t count = 0;
    for (const auto& [index, page] : m_pages)
        count += static_cast<std::size_t>(page->GetCount());
    return count;
}

void CGUIComponentList::CollectNumbers(std::vector<int>& numbers) const
{
    numbers.reserve(numbers.size() + GetCount());
    for (const auto& [index, page] : m_pages)
        page->CollectNumbers(numbers);
}

void CGUIComponentList::ReleaseNumber(int number)
{
    m_numbers.Free(number);
}

} // namespace partsengine
