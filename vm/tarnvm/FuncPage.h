#pragma once

#include "vm/tarnvm/Page.h"

#include <cstdint>

namespace tarnvm {

struct SFunction;

// The local variables of one function call; slot i is variable i, the
// arguments first.
class CFuncPage : public CVarListPage {
public:
    explicit CFuncPage(CPageTable& table) : CVarListPage(pagekind::Local), m_table(table) {}

    bool Init(const SFunction* function);
    // Init and StoreArguments at once for a function whose `slots`
    // variables all hold plain values: the first `count` (at most `slots`)
    // take the words, the others 0; `slots` is at most kMaxSlots (a plain
    // call's function has far fewer). Inline, as it runs for most calls.
    [[gnu::always_inline]] bool InitPlain(const SFunction* function, unsigned slots, const std::int32_t* words, unsigned count)
    {
        if (!Block().Resize(slots * 4))
            return false;
        m_function = function;
        std::int32_t* vars = Vars();
        // A call passes a few words: plain word loops beat library calls
        // and vector code here. The empty asm hides the index's progress
        // from the vectoriser, whose set-up costs more than these loops.
        unsigned i = 0;
        for (; i < count; ++i) {
            vars[i] = words[i];
            asm("" : "+r"(i));
        }
        for (; i < slots; ++i) {
            vars[i] = 0;
            asm("" : "+r"(i));
        }
        return true;
    }
    // The argument words of a call in declaration order: slot i takes word
    // i. A reference takes a page reference of its own; strings, structs,
    // delegates and arrays take over the one the caller's word held. False
    // without a function, for more words than variables, for a variable
    // type no argument has, and for a reference to a page that does not
    // exist (which would be released when the call returns).
    bool StoreArguments(const std::int32_t* words, int count);

    const SFunction* GetFunction() const { return m_function; }
    // The struct page a method runs on, -1 for a plain function.
    std::int32_t GetThisPage() const { return m_thisPage; }
    void SetThisPage(std::int32_t page) { m_thisPage = page; }
    // The enclosing call's local page of a nested function, -1 otherwise.
    // The call instructions take and drop its reference, not the page.
    std::int32_t GetParentPage() const { return m_parentPage; }
    void SetParentPage(std::int32_t page) { m_parentPage = page; }

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;

    // Slots whose bytes still fit the block's 32-bit size.
    static constexpr unsigned kMaxSlots = 0x3FFFFFFF;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;

private:
    CPageTable& m_table;
    const SFunction* m_function = nullptr;
    std::int32_t m_thisPage = -1;
    std::int32_t m_parentPage = -1;
};

} // namespace tarnvm
