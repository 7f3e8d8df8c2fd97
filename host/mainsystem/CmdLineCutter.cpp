/*
 * Splits a command line into name and value pairs in one pass. Cut looks at the character at pos
 * to choose between quoted text, a switch and a bare word, and the helpers take the value and move
 * pos past it. A failure anywhere empties the list.
 */
#include "host/mainsystem/CmdLineCutter.h"

#include "foundation/common/PathString.h"

namespace mainsystem {

namespace {

// The quoted text from just after the opening quote; false when the closing
// quote is missing. pos ends after the closing quote.
bool CutQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    const std::size_t begin = pos;
    // A Shift-JIS lead byte takes the next byte along. At the end of the line this can put pos
    // beyond size, hence the >= test below.
    while (pos < line.size() && line[pos] != '"')
        pos += IsShiftJISLeadByte(static_cast<unsigned char>(line[pos])) ? 2 : 1;
    if (pos >= line.size())
        return false;
    out.assign(line.substr(begin, pos - begin));
    ++pos;
    return true;
}

// Ends only at a space, so a quote inside a bare word is kept: a"b c gives a"b and then c.
std::string CutWord(std::string_view line, std::size_t& pos)
{
    const std::size_t begin = pos;
    while (pos < line.size() && line[pos] != ' ')
        ++pos;
    return std::string(line.substr(begin, pos - begin));
}

} // namespace

bool CCmdLineCutter::Cut(std::string_view line)
{
    m_pairs.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == ' ') {
            ++pos;
            continue;
        }
        SPair pair;
        bool valid = true;
        if (c == '"') {
            ++pos;
            valid = CutQuoted(line, pos, pair.value);
        } else if (c == '-' || c == '/') {
            // One letter, then "=" at once.
            valid = pos + 2 < line.size() && line[pos + 2] == '=';
            if (valid) {
                pair.name.assign(1, line[pos + 1]);
                // For "-D=" at the end of the line pos is now the size, and the value comes out
                // empty.
                pos += 3;
                if (pos < line.size() && line[pos] == '"') {
                    ++pos;
                    valid = CutQuoted(line, pos, pair.value);
                } else {
                    pair.value = CutWord(line, pos);
                }
            }
        } else {
            pair.value = CutWord(line, pos);
        }
        if (!valid) {
            m_pairs.clear();
            return false;
        }
        m_pairs.push_back(std::move(pair));
    }
    return true;
}

} // namespace mainsystem
