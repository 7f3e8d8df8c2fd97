#pragma once

#include "foundation/common/IDManager.h"
#include "parts/core/PartsList.h"
#include "parts/sprites/AlphaClipperManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CLLPartsFactory;
class CLoadedChildLists;
class IEventObserver;
class IMakeGUIComponent;

// The parts of one scene by number, in pages of 10000 numbers. A part is
// created the first time its number is asked for. Numbers from
// kFirstOwnNumber on are the list's own, handed out for the engine's
// internal parts (the layer parts of controllers).
class CGUIComponentList {
public:
    static constexpr int kFirstOwnNumber = 1000010000;
    static constexpr int kOwnNumberBound = 1001010000;
    static constexpr int kMaxOwnNumbers = 1000000;

    CGUIComponentList(IEventObserver* observer, const CLLPartsFactory* factory);
    virtual ~CGUIComponentList();
    CGUIComponentList(const CGUIComponentList&) = delete;
    CGUIComponentList& operator=(const CGUIComponentList&) = delete;

    void SetControllerStack(IMakeGUIComponent* stack) { m_stack = stack; }
    IMakeGUIComponent* GetControllerStack() const { return m_stack; }
    IEventObserver* GetObserver() const { return m_observer; }
    const CLLPartsFactory* GetFactory() const { return m_factory; }
    common::CIDManager& GetNumberAllocator() { return m_numbers; }
    CAlphaClipperManager& GetAlphaClippers() { return m_alphaClippers; }
    const CAlphaClipperManager& GetAlphaClippers() const { return m_alphaClippers; }

    // Null below 1; made when missing.
    CPartsList* GetPage(int number);
    // Null below 1 or when missing; never creates.
    CPartsList* FindPage(int number) const;
    // Get or create; null below 1.
    CGUIComponent* GetComponent(int number);
    // The part when it exists; never creates.
    CGUIComponent* FindComponent(int number) const;
    // True above 0; otherwise tells the script and answers false.
    static bool ValidatePartNumber(int number);
    void ForEachComponent(const std::function<void(CGUIComponent*)>& function) const;
    // Every part by ascending number, for a function that makes and deletes
    // no part.
    template <class Function>
    void VisitComponents(Function&& function) const
    {
        VisitNumberedComponents([&function](int, CGUIComponent& part) { function(part); });
    }
    // The same with each part's number.
    template <class Function>
    void VisitNumberedComponents(Function&& function) const
    {
        for (const auto& [index, page] : m_pages)
            page->VisitNumberedComponents(function);
    }
    void ReleaseAlphaClipper(int number);
    bool DeleteComponent(int number);
    void DeleteNumbers(const std::vector<int>& numbers);
    // Ordinary parts go first, layer parts after them.
    void Clear();
    void DetachAndClear();
    // Every existing number, ascending.
    void CollectNumbers(std::vector<int>& numbers) const;
    // How many parts exist.
    std::size_t GetCount() const;
    std::size_t GetPageCount() const { return m_pages.size(); }
    // Changes whenever a part is made or deleted, so that a part found by
    // its number may be kept while it stays the same.
    std::uint64_t GetGeneration() const { return m_generation; }
    void NoteMembershipChange() { ++m_generation; }

    // The list record: the alpha clippers' counts, then every part by
    // ascending number, a flag of 0 for one the filter refuses, else 1 with
    // the number, model, view kind and the view's record. False when a
    // view's record fails.
    bool Save(fileimage::CFileImageMaker& maker, const std::function<bool(const CGUIComponent&)>& accept) const;
    bool SaveAll(fileimage::CFileImageMaker& maker) const;
    bool SaveSavable(fileimage::CFileImageMaker& maker) const;
    // Not a 3-D layer part, and savable all the way up its parents.
    bool IsSavable(const CGUIComponent& part) const;
    // Clears the list and reads a list record into it, with a copy of the
    // parts' stored child lists; false for a short record, a part number
    // below 1 or a part that fails to read.
    bool Load(int version, fileimage::CFileImageAnalyser& reader, CLoadedChildLists& childLists);

    // Called by a page for every number whose part it deletes.
    void ReleaseNumber(int number);

private:
    // Before Clear lets go of the parts that are not layer parts: whether
    // they may go unhung, when no one can tell it from their going one by
    // one (see the definition). The layer parts' child lists then already
    // name none of them.
    bool UnhangLeavingParts();

    IEventObserver* m_observer;
    IMakeGUIComponent* m_stack = nullptr;
    const CLLPartsFactory* m_factory;
    CAlphaClipperManager m_alphaClippers;
    std::map<int, std::unique_ptr<CPartsList>> m_pages;
    int m_cachedIndex = 0;
    CPartsList* m_cachedPage = nullptr;
    common::CIDManager m_numbers;
    std::uint64_t m_generation = 0;
};

} // namespace partsengine
