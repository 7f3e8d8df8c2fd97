#pragma once

// The call and return of the common case, made without the general path's
// checks and page-table round trips: a function or method whose variables
// all hold plain values and that has no parent page, while no profile runs.
// Inline, for the dispatch loop and the call members that share them.
#include "vm/tarnvm/JaffaVM.h"

#include <cstdint>

namespace tarnvm {

[[gnu::always_inline]] inline CFuncPage* CJaffaVM::EnterPlainCall(const SFunction& function, std::int32_t thisPage,
                                           const std::int32_t* words, std::int32_t returnAddress, bool native,
                                           SDetachedLocal* detached)
{
    // Room on every stack the frame takes is checked here, once; a stack
    // that is full leaves the call to the general path, which does the same.
    if (!function.plainCall || m_profiler.IsOn() || m_localStack.IsFull() || m_kindStack.IsFull() ||
        m_returnStack.IsFull())
        return nullptr;
    // Only the loader marks a function plain, and there its count is the
    // number of variables it read: no division of the vector's size.
    const auto slots = static_cast<unsigned>(function.variableCount);
    const auto count = static_cast<unsigned>(function.argumentCount);
    CStructPage* object = nullptr;
    if (thisPage != -1 && (m_structStack.IsFull() || !(object = m_pages.GetStructPage(thisPage))))
        return nullptr;
    std::int32_t page = -1;
    CFuncPage* local = m_pages.NewPlainFuncPage(&function, slots, words, count, page, detached);
    if (!local)
        return nullptr;
    m_localStack.PushUnchecked(page);
    m_localPage = local;
    if (object) {
        local->SetThisPage(thisPage);
        m_structStack.PushUnchecked(thisPage);
        m_structPage = object;
        CPageTable::AddRef(*object);
    }
    m_kindStack.PushUnchecked(native ? framekind::Native : object ? framekind::Method : framekind::Function);
    m_returnStack.PushUnchecked(returnAddress);
    return local;
}

[[gnu::always_inline]] inline bool CJaffaVM::FindObjectsToLeave(std::int32_t kind, std::int32_t& object,
                                                                CStructPage*& outerObject)
{
    // A method's object is let go of first; only a release that cannot
    // run its destructor is made here.
    object = -1;
    outerObject = nullptr;
    if (kind != framekind::Method)
        return true;
    const int objects = m_structStack.Count();
    if (objects == 0)
        return false;
    object = m_structStack.Top();
    const CPage* held = m_pages.GetPage(object);
    if (!held || held->GetRefCount() < 2)
        return false;
    return objects == 1 || (outerObject = m_pages.GetStructPage(m_structStack.At(objects - 2)));
}

[[gnu::always_inline]] inline bool CJaffaVM::FindCallerPage(std::int32_t& callerPage, CFuncPage*& caller)
{
    const int locals = m_localStack.Count();
    if (locals < 2)
        return false;
    callerPage = m_localStack.At(locals - 2);
    caller = callerPage == -1 ? nullptr : m_pages.GetFuncPage(callerPage);
    return callerPage == -1 || caller;
}

[[gnu::always_inline]] inline void CJaffaVM::PopPlainFrame(std::int32_t object, CStructPage* outerObject,
                                                           CFuncPage* caller)
{
    if (object != -1) {
        m_pages.Release(object);
        m_structStack.PopUnchecked();
        m_structPage = outerObject;
    }
    m_kindStack.PopUnchecked();
    m_localStack.PopUnchecked();
    m_returnStack.PopUnchecked();
    m_localPage = caller;
}

[[gnu::always_inline]] inline std::int32_t CJaffaVM::LeavePlainCall(bool& nestedRunEnded, std::int32_t& callerPage,
                                                                    std::uint32_t codeSize)
{
    if (m_kindStack.IsEmpty() || m_localStack.IsEmpty() || m_returnStack.IsEmpty() || m_profiler.IsOn())
        return -1;
    const std::int32_t kind = m_kindStack.Top();
    static_assert(framekind::Method == framekind::Function + 1 && framekind::Native == framekind::Function + 2);
    if (static_cast<std::uint32_t>(kind - framekind::Function) > 2u)
        return -1;
    const std::int32_t address = m_returnStack.Top();
    if (static_cast<std::uint32_t>(address) >= codeSize)
        return -1;
    std::int32_t object;
    CStructPage* outerObject;
    if (!FindObjectsToLeave(kind, object, outerObject))
        return -1;
    const std::int32_t page = m_localStack.Top();
    CFuncPage* local = m_pages.GetFuncPage(page);
    if (!local || local->GetParentPage() != -1 || !local->GetFunction() || !local->GetFunction()->plainVariables)
        return -1;
    CFuncPage* caller;
    if (!FindCallerPage(callerPage, caller) || !m_pages.ReleasePlainLocal(page, *local))
        return -1;
    PopPlainFrame(object, outerObject, caller);
    nestedRunEnded = kind == framekind::Native;
    if (nestedRunEnded)
        m_nested = false;
    return address;
}

[[gnu::always_inline]] inline std::int32_t CJaffaVM::LeaveFreshPlainCall(CFuncPage& local, std::int32_t page,
                                                                         CFuncPage* caller, std::int32_t& callerPage,
                                                                         std::uint32_t codeSize,
                                                                         SDetachedLocal& detached)
{
    // The loop enters only functions and methods, and pushed a frame on
    // every stack: the counts need no checks.
    const std::int32_t address = m_returnStack.Top();
    if (static_cast<std::uint32_t>(address) >= codeSize)
        return -1;
    std::int32_t object;
    CStructPage* outerObject;
    if (!FindObjectsToLeave(m_kindStack.Top(), object, outerObject))
        return -1;
    if (caller)
        callerPage = m_localStack.At(m_localStack.Count() - 2);
    else if (!FindCallerPage(callerPage, caller))
        return -1;
    m_pages.DetachFreshPlainLocal(page, local, detached);
    PopPlainFrame(object, outerObject, caller);
    return address;
}

} // namespace tarnvm
