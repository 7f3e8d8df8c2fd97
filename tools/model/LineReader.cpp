/*
 * Splits a text description into lines and reads typed words from them. ParseLines strips the
 * comment, takes the first word as the keyword and hands the handler a CLineReader standing just
 * after it. The handler's reads consume words from left to right.
 */
#include "tools/model/LineReader.h"

#include <cstdlib>

namespace modeltool {

bool CLineReader::Int(std::int32_t& value)
{
    std::string word;
    if (!Word(word))
        return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(word.c_str(), &end, 0);
    // strtoll clamps what overflows it, so the range test catches that too. 0xFFFFFFFF passes and
    // is stored as -1.
    if (*end != '\0' || parsed < INT32_MIN || parsed > static_cast<long long>(UINT32_MAX))
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool CLineReader::Float(float& value)
{
    std::string word;
    if (!Word(word))
        return false;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return *end == '\0';
}

template <class T>
bool CLineReader::NumbersToEnd(std::vector<T>& values, bool (CLineReader::*read)(T&))
{
    T value{};
    // Skipping spaces before the end test keeps trailing blanks from counting as a bad number. An
    // empty rest of line succeeds with nothing added.
    for (m_in >> std::ws; !m_in.eof(); m_in >> std::ws) {
        if (!(this->*read)(value))
            return false;
        values.push_back(value);
    }
    return true;
}

bool CLineReader::IntsToEnd(std::vector<std::int32_t>& values)
{
    return NumbersToEnd(values, &CLineReader::Int);
}

bool CLineReader::FloatsToEnd(std::vector<float>& values)
{
    return NumbersToEnd(values, &CLineReader::Float);
}

bool ParseLines(const std::string& text, const LineHandler& line, std::string& error)
{
    std::istringstream lines(text);
    std::string content;
    for (int number = 1; std::getline(lines, content); ++number) {
        const std::size_t comment = content.find('#');
        if (comment != std::string::npos)
            content.resize(comment);
        CLineReader in(content);
        std::string keyword;
        // Blank and comment lines are skipped but still counted, so error numbers match the text.
        if (!in.Word(keyword))
            continue;
        std::string reason;
        if (!line(keyword, in, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

} // namespace modeltool
