#include "debug/debugfile/ObjectType.h"

namespace debugfile {

namespace {

// The levels built for an old file's array end in one without an element
// (shown as its name, which names the element), or, for the plainest
// array, in an unnamed element; the array's name stands for that one.
std::string ArrayText(const CObjectType& array, const char* prefix)
{
    if (array.subTypes.empty())
        return array.name;
    const CObjectType& element = array.subTypes.front();
    return prefix + (element.code == -1 ? array.name : element.Text()) + ">";
}

} // namespace

std::string CObjectType::Text() const
{
    switch (code) {
    case 0:
        return "void";
    case 2:
    case 10:
        return "int";
    case 3:
    case 11:
        return "float";
    case 4:
    case 12:
        return "string";
    case 47:
    case 48:
        return "bool";
    case 5:
    case 13:
    case 63:
    case 64:
        return name;
    case 18:
        return "ref int";
    case 19:
        return "ref float";
    case 20:
        return "ref string";
    case 51:
        return "ref bool";
    case 21:
    case 67:
    case 89:
        return "ref " + name;
    case 34:
        return "this";
    case 78:
    case 79:
        return ArrayText(*this, "array<");
    case 80:
        return ArrayText(*this, "ref array<");
    default:
        return "???";
    }
}

} // namespace debugfile
