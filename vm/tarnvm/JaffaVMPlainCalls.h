#pragma once

// The call and return of the common case, made without the general path's
// checks and page-table round trips: a function or method whose variables
// all hold plain values and that has no parent page, while no profile runs.
// Inline, for the dispatch loop and the call members that share them.
#include "vm/tarnvm/JaffaVM.h"

#include <cstdint>

namespace tarnvm {

struct CJaffaVM::SFreshFrame {
    // The call's local page and its number; after its return, while the
    // page is detached, the next call there takes both back.
    CFuncPage* local;
    // The method's object, null for a function; the frame holds a
    // reference to it once it is on the stacks.
    CStructPage* object;
    // The object current before a method's call, null when there was none.
    CStructPage* outer;
    std::int32_t page;
    std::int32_t returnAddress;
    std::int32_t thisPage; // -1 for a function
    std::int32_t outerObject;
};

struct CJaffaVM::SFreshCalls {
    static constexpr int kFrames = 64;
    // The frames of the fresh calls, oldest first from 1, `top` the last
    // (entry 0 when there are none). Entry 0 is the frame under them, the
    // stacks' top, with its local page, looked up by SeeFreshFrames: the
    // first fresh frame returns to it.
    SFreshFrame frames[kFrames + 1];
    SFreshFrame* top;
    // The local pages the returns of fresh calls took out of the table
    // (DetachFreshPlainLocal), with their numbers: the loop's own top of
    // the page table's spare pool and free list, taken back by the next
    // plain call, and all given back before anything else makes or frees
    // a page (before every member call and every other return). A fresh
    // call takes one whenever there is one, so they are the pages the
    // records above the top frame, up to `detachedEnd`, still name: the
    // next call's record names the page and number the free list would
    // give, and the last record the one detached first, given back first.
    SFreshFrame* detachedEnd;
    // The room the records may take: none while a profile runs or before
    // `seen`, and it also bounds the objects a method call adds.
    SFreshFrame* end;
    // The page of the loop's current object, null when there is none.
    CStructPage* objectPage = nullptr;
    // The object the last fresh method call found, by its number (-1:
    // none): until the next member call or general return, the only
    // places where references are given back, it stays a referenced
    // struct page, and a call on it again looks nothing up.
    CStructPage* calledObject = nullptr;
    std::int32_t calledNumber;
    // Whether entry 0 and `end` have been looked up since the last member
    // call.
    bool seen;
    // The local page of the call that a run from native code entered,
    // while no member call has come since: its frame is then the stacks'
    // top under any fresh ones, as EnterPlainCall made it for a run from
    // native code, and its return checks only where it goes back to and
    // what it releases.
    CFuncPage* enteredLocal = nullptr;
};

[[gnu::always_inline]] inline CStructPage* CJaffaVM::FreshCallObject(std::int32_t thisPage) const
{
    // The frame takes its reference to the object when it goes onto the
    // stacks: until then nothing else can release the object, and its
    // return, which would give the reference back, cannot be the last.
    // The general path takes an object without references.
    CStructPage* object = m_pages.GetStructPage(thisPage);
    return object && object->GetRefCount() >= 1 ? object : nullptr;
}

[[gnu::always_inline]] inline CFuncPage* CJaffaVM::EnterFreshCall(const SFunction& function, std::int32_t thisPage,
                                                                  CStructPage* object, const std::int32_t* words,
                                                                  std::int32_t returnAddress, SFreshFrame& frame,
                                                                  bool detached)
{
    if (!function.plainCall)
        return nullptr;
    // Only the loader marks a function plain, and there its count is the
    // number of variables it read: no division of the vector's size.
    static_assert(kMaxPlainCallSlots <= CFuncPage::kMaxSlots, "a plain call's slots fit a local page");
    const auto slots = static_cast<unsigned>(function.variableCount);
    const auto count = static_cast<unsigned>(function.argumentCount);
    CFuncPage* local;
    if (detached) {
        local = frame.local;
        if (!m_pages.RetakeDetachedLocal(*local, frame.page, &function, slots, words, count))
            return nullptr;
    } else {
        std::int32_t page = -1;
        if (!(local = m_pages.NewPlainFuncPage(&function, slots, words, count, page)))
            return nullptr;
        frame.local = local;
        frame.page = page;
    }
    frame.object = object;
    frame.returnAddress = returnAddress;
    frame.thisPage = thisPage;
    local->SetThisPage(thisPage);
    return local;
}

[[gnu::always_inline]] inline void CJaffaVM::PushFrame(const SFreshFrame& frame, std::int32_t kind)
{
    m_localStack.PushUnchecked(frame.page);
    if (frame.object) {
        m_structStack.PushUnchecked(frame.thisPage);
        CPageTable::AddRef(*frame.object);
    }
    m_kindStack.PushUnchecked(kind);
    m_returnStack.PushUnchecked(frame.returnAddress);
}

[[gnu::always_inline]] inline CFuncPage* CJaffaVM::EnterPlainCall(const SFunction& function, std::int32_t thisPage,
                                                                  const std::int32_t* words,
                                                                  std::int32_t returnAddress, bool native)
{
    // Room on every stack the frame takes is checked here, once; a stack
    // that is full leaves the call to the general path, which does the same.
    if (m_localStack.IsFull() || m_kindStack.IsFull() || m_returnStack.IsFull() ||
        (thisPage != -1 && m_structStack.IsFull()) || m_profiler.IsOn())
        return nullptr;
    CStructPage* object = nullptr;
    if (thisPage != -1 && !(object = FreshCallObject(thisPage)))
        return nullptr;
    SFreshFrame frame;
    CFuncPage* local = EnterFreshCall(function, thisPage, object, words, returnAddress, frame, false);
    if (!local)
        return nullptr;
    PushFrame(frame, native ? framekind::Native : thisPage != -1 ? framekind::Method : framekind::Function);
    m_localPage = local;
    if (frame.object)
        m_structPage = frame.object;
    return local;
}

[[gnu::always_inline]] inline bool CJaffaVM::CanLeaveObject(std::int32_t object, bool hasOuterObject,
                                                            std::int32_t outerObject, CStructPage*& outer)
{
    // A method's object is let go of first; only a release that cannot
    // run its destructor is made here.
    const CPage* held = m_pages.GetPage(object);
    if (!held || held->GetRefCount() < 2)
        return false;
    outer = hasOuterObject ? m_pages.GetStructPage(outerObject) : nullptr;
    return !hasOuterObject || outer;
}

[[gnu::always_inline]] inline bool CJaffaVM::FindCallerPage(int position, std::int32_t& callerPage,
                                                            CFuncPage*& caller)
{
    if (position < 0)
        return false;
    callerPage = m_localStack.At(position);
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
    std::int32_t object = -1;
    CStructPage* outerObject = nullptr;
    if (kind == framekind::Method) {
        const int objects = m_structStack.Count();
        if (objects == 0)
            return -1;
        object = m_structStack.Top();
        if (!CanLeaveObject(object, objects > 1, objects > 1 ? m_structStack.At(objects - 2) : -1, outerObject))
            return -1;
    }
    const std::int32_t page = m_localStack.Top();
    CFuncPage* local = m_pages.GetFuncPage(page);
    if (!local || local->GetParentPage() != -1 || !local->GetFunction() || !local->GetFunction()->plainVariables)
        return -1;
    CFuncPage* caller;
    if (!FindCallerPage(m_localStack.Count() - 2, callerPage, caller) || !m_pages.ReleasePlainLocal(page, *local))
        return -1;
    PopPlainFrame(object, outerObject, caller);
    nestedRunEnded = kind == framekind::Native;
    if (nestedRunEnded)
        m_nested = false;
    return address;
}

[[gnu::always_inline]] inline bool CJaffaVM::LeaveFreshCall(const SFreshFrame& frame, std::uint32_t codeSize)
{
    if (static_cast<std::uint32_t>(frame.returnAddress) >= codeSize)
        return false;
    m_pages.DetachFreshPlainLocal(frame.page);
    return true;
}

} // namespace tarnvm
