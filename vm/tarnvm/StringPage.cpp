/*
 * Keeps a script string as NUL-terminated bytes in the page's block and edits it in place. The
 * text's length is measured up to the NUL and not taken from the block's size, which may be
 * larger. Characters are found by walking from the start, as their widths differ, and changes that
 * need more room resize the block before they write, so a failure leaves the old text whole.
 */
#include "vm/tarnvm/StringPage.h"

#include "foundation/common/PathString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageLoad.h"

#include <cstring>
#include <string>

namespace tarnvm {

namespace {

// A lead byte right before the NUL is taken alone, so that no walk ever
// steps over the end of the text.
unsigned CharLength(const std::uint8_t* at)
{
    return IsShiftJISLeadByte(at[0]) && at[1] != 0 ? 2 : 1;
}

bool IsSmall(int character)
{
    // Only the low 16 bits count: 0x10041 is small and is stored as 0x41, while -1 becomes 0xFFFF
    // and takes two bytes.
    return (character & 0xFFFF) < 0x100;
}

} // namespace

CStringPage::CStringPage() : CPage(pagekind::String, true)
{
    // If even this byte cannot be had, the page stays without a block and Text() gives null.
    if (Block().Resize(1))
        Block().Data()[0] = 0;
}

CStringPage::CStringPage(const char* text) : CPage(pagekind::String, true)
{
    Assign(text);
}

const char* CStringPage::Get()
{
    return Text();
}

void CStringPage::Set(const char* text)
{
    if (!Assign(text))
        usernotice::Error("CStringPage::Set()\nallocMemory\x83\x47\x83\x89\x81\x5b"); // "エラー"
}

bool CStringPage::Append(std::string_view text)
{
    const std::size_t length = Text() ? std::strlen(Text()) : 0;
    // One more for the NUL: "cde" appended to "ab" needs 2 + 3 + 1 = 6 bytes.
    const std::size_t needed = length + text.size() + 1;
    if (needed > 0x7FFFFFFF)
        return false;
    // A text from inside this block is copied out before the block moves.
    const std::string copy = text.data() >= reinterpret_cast<const char*>(Block().Data()) &&
                                     text.data() < reinterpret_cast<const char*>(Block().Data()) + Block().Size()
                                 ? std::string(text)
                                 : std::string();
    // An empty copy means that the text lies elsewhere or has no bytes, so its own view still
    // serves after the block moves.
    const std::string_view source = copy.empty() ? text : std::string_view(copy);
    if (Block().Size() < needed && !Block().Resize(static_cast<unsigned>(needed)))
        return false;
    std::memcpy(Block().Data() + length, source.data(), source.size());
    Block().Data()[length + source.size()] = 0;
    return true;
}

int CStringPage::GetChar(int index) const
{
    const auto* text = reinterpret_cast<const std::uint8_t*>(Text());
    if (!text)
        return 0;
    for (int i = index; i > 0 && *text; --i)
        text += CharLength(text);
    if (!*text)
        return 0;
    // The bytes 0x82 0xA0 give 0x82A0, or 33440; a lead byte alone before the NUL gives just its
    // own value.
    return CharLength(text) == 2 ? text[0] << 8 | text[1] : text[0];
}

bool CStringPage::SetChar(int character, int index)
{
    if (!Text())
        return true;
    std::size_t at = 0;
    const std::uint8_t* text = Block().Data();
    // Taken unsigned: a negative index walks to the end and changes nothing.
    for (unsigned i = static_cast<unsigned>(index); i > 0; --i) {
        if (!text[at])
            return true;
        at += CharLength(text + at);
    }
    if (!text[at])
        return true;

    const auto high = static_cast<std::uint8_t>(character >> 8);
    const auto low = static_cast<std::uint8_t>(character);
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
    if (CharLength(text + at) == 2) {
        std::uint8_t* data = Block().Data();
        if (IsSmall(character)) {
            data[at] = low;
            // Closes the gap and takes the NUL along: with length 5 and at 1, the three bytes from
            // 3 move to 2. The block keeps its size.
            std::memmove(data + at + 1, data + at + 2, length - (at + 2) + 1);
        } else {
            data[at] = high;
            data[at + 1] = low;
        }
        return true;
    }
    if (IsSmall(character)) {
        Block().Data()[at] = low;
        return true;
    }
    if (!Block().Resize(Block().Size() + 1))
        return false;
    // Fetched again because Resize may have moved the block, which leaves text dangling; at and
    // length are offsets and still hold.
    std::uint8_t* data = Block().Data();
    std::memmove(data + at + 2, data + at + 1, length - (at + 1) + 1);
    data[at] = high;
    data[at + 1] = low;
    return true;
}

bool CStringPage::ReleaseContents()
{
    Block().Resize(0);
    return true;
}

bool CStringPage::LoadRecord(CReadFile& reader, CPageArena* arena)
{
    // Reference count and the block's size.
    std::int32_t head[2];
    if (!reader.ReadInt32s(head, 2) || !SetLoadedRefCount(head[0]) || !LoadSizedBlock(reader, head[1], arena))
        return false;
    // Every walk over the text stops at its NUL, so it must be inside.
    return Block().Size() == 0 || std::memchr(Block().Data(), 0, Block().Size()) != nullptr;
}

bool CStringPage::Save(CWriteFile& writer) const
{
    return SaveHead(writer) && SaveBlock(writer);
}

int CStringPage::GetByteSize() const
{
    // Measured from the text, so "abc" in a 64-byte block counts as 4.
    const char* text = Text();
    return text ? static_cast<int>(std::strlen(text)) + 1 : 0;
}

} // namespace tarnvm
