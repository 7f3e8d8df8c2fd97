#include "parts/core/GUIComponentList.h"

#include "foundation/formatter/FormatString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/PartsList.h"
#include "parts/core/PartsTexts.h"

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
    for (const auto& [index, page] : m_pages)
        page->DeleteAllButLayerParts();
    for (const auto& [index, page] : m_pages)
        page->DeleteAll();
    m_pages.clear();
    m_cachedIndex = 0;
    m_cachedPage = nullptr;
}

void CGUIComponentList::DetachAndClear()
{
    Clear();
    m_stack = nullptr;
}

void CGUIComponentList::CollectNumbers(std::vector<int>& numbers) const
{
    std::size_t count = numbers.size();
    for (const auto& [index, page] : m_pages)
        count += static_cast<std::size_t>(page->GetCount());
    numbers.reserve(count);
    for (const auto& [index, page] : m_pages)
        page->CollectNumbers(numbers);
}

void CGUIComponentList::ReleaseNumber(int number)
{
    m_numbers.Free(number);
}

} // namespace partsengine
