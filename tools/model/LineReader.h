#pragma once

#include "engine3d/core/POLRecords.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The words of one line of the model tool's text descriptions.
namespace modeltool {

class CLineReader {
public:
    explicit CLineReader(const std::string& line) : m_in(line) {}

    bool Word(std::string& word) { return static_cast<bool>(m_in >> word); }
    // Decimal, or hexadecimal after "0x"; up to the unsigned 32-bit range.
    bool Int(std::int32_t& value);
    bool Float(float& value);
    bool Point(math3d::S3D& p) { return Float(p.x) && Float(p.y) && Float(p.z); }
    bool Triple(sealengine::SPOLTriple& triple) { return Int(triple[0]) && Int(triple[1]) && Int(triple[2]); }
    // The words left, each a number; false at the first that is not.
    bool IntsToEnd(std::vector<std::int32_t>& values);
    bool FloatsToEnd(std::vector<float>& values);
    bool AtEnd()
    {
        std::string rest;
        return !(m_in >> rest);
    }

private:
    template <class T>
    bool NumbersToEnd(std::vector<T>& values, bool (CLineReader::*read)(T&));

    std::istringstream m_in;
};

// One statement a line, "#" to the end of a line a comment; line gets the
// keyword and the rest of the line and answers false with a reason. False
// with the line's number and the reason in error.
using LineHandler = std::function<bool(const std::string& keyword, CLineReader& in, std::string& reason)>;
bool ParseLines(const std::string& text, const LineHandler& line, std::string& error);

} // namespace modeltool
