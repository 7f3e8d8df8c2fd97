/*
 * Splits, counts and cuts code page 932 text by whole characters. Walks start at the front, with
 * SJISCharLength giving each step, because a trail byte can have the value of a lead byte.
 * Counting and ranges are left to the script string functions.
 */
#include "parts/widgets/textedit/SJISText.h"

#include "platform/ShiftJIS.h"
#include "vm/tarnvm/ScriptText.h"

namespace partsengine {

std::size_t SJISCharLength(const std::string& text, std::size_t at)
{
    // The bound on at + 1 makes a lead byte that ends the text one byte long, so a walk stops
    // exactly at text.size().
    return IsShiftJISLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

int CountSJISChars(const std::string& text)
{
    return tarnvm::scripttext::CharCount(text);
}

std::string PopFirstSJISChar(std::string& text)
{
    if (text.empty())
        return {};
    if (text.size() == 1 && IsShiftJISLeadByte(static_cast<unsigned char>(text[0]))) {
        text.clear();
        return {};
    }
    const std::size_t length = SJISCharLength(text, 0);
    std::string first = text.substr(0, length);
    text.erase(0, length);
    return first;
}

std::string PopLastSJISChar(std::string& text)
{
    std::size_t last = 0;
    // For "A" and one two-byte character, at runs 0, 1, 3 and last ends as 1.
    for (std::size_t at = 0; at < text.size(); at += SJISCharLength(text, at))
        last = at;
    if (last >= text.size() || (last + 1 == text.size() && IsShiftJISLeadByte(static_cast<unsigned char>(text[last]))))
        return {};
    std::string tail = text.substr(last);
    tarnvm::scripttext::PopBack(text);
    return tail;
}

void TruncateSJISText(std::string& text, int count)
{
    if (count <= 0) {
        text.clear();
        return;
    }
    // A character takes at least one byte, so such a count cuts nothing.
    if (std::size_t(count) >= text.size())
        return;
    text = tarnvm::scripttext::Substr(text, 0, count);
}

std::string SJISRange(const std::string& text, int first, int last)
{
    return tarnvm::scripttext::Substr(text, first, last - first);
}

} // namespace partsengine
