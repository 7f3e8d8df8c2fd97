#pragma once

#include "foundation/common/StringWrapper.h"
#include "vm/tarnvm/Page.h"

#include <cstring>
#include <string_view>

namespace tarnvm {

// One script string: a code page 932 text and its NUL at the start of the
// block. The block may be longer than the text (a shorter assignment keeps
// it); an empty block means no text at all. Characters are counted whole: a
// lead byte and its trail byte are one character.
class CStringPage : public CPage, public IString {
public:
    CStringPage();
    explicit CStringPage(const char* text);
    // A page with no block at all, for a record about to be loaded.
    struct SUnfilled {};
    explicit CStringPage(SUnfilled) : CPage(pagekind::String, true) {}

    const char* Get() override;
    // Reports a failed assignment to the user.
    void Set(const char* text) override;

    // False, with the old text kept, when the block cannot grow. Every
    // string a script makes is assigned here, so it stays inline.
    bool Assign(const char* text)
    {
        if (!text)
            text = "";
        const std::size_t needed = std::strlen(text) + 1;
        if (needed > 0x7FFFFFFF)
            return false;
        // The text may lie inside this block; it then fits without growing.
        if (Block().Size() < needed && !Block().Resize(static_cast<unsigned>(needed)))
            return false;
        std::memmove(Block().Data(), text, needed);
        return true;
    }
    // The text followed by `text`, made in place; false, with the old text
    // kept, when the block cannot grow.
    bool Append(std::string_view text);
    // A one-byte character as its byte, a two-byte one as lead x 256 +
    // trail; 0 past the end. A negative index counts as 0.
    int GetChar(int index) const;
    // Replaces the character at the index, shrinking or growing the text by
    // a byte when the new character's width differs. True and no change past
    // the end; false only when the block cannot grow.
    bool SetChar(int character, int index);

    const char* Text() const { return Block().Size() ? reinterpret_cast<const char*>(Block().Data()) : nullptr; }

    bool ReleaseContents() override;
    bool Save(CWriteFile& writer) const override;
    // The text's length + 1; 0 for a page without text.
    int GetByteSize() const override;

protected:
    bool LoadRecord(CReadFile& reader, CPageArena* arena) override;
};

} // namespace tarnvm
