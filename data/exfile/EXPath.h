#pragma once

#include <string>
#include <string_view>
#include <vector>

// Names and dotted paths of EX data. Names are byte strings compared
// exactly; a "." outside double quotes separates the components of a path
// into a tree. Both functions step over two-byte characters whole.

namespace exfile {

// The components of a path. Quotes are dropped; inside them a "." does not
// cut, and a backslash keeps the byte after it from closing the quotes (both
// bytes stay).
std::vector<std::string> SplitEXPath(std::string_view path);

// The name without its double quotes, except a quote that follows a
// backslash (both stay).
std::string StripEXQuotes(std::string_view name);

// A node name as one component of a path: in double quotes when it holds a
// ".", which would cut it otherwise. A name holding a double quote, or a
// "." and a final backslash, cannot be reached through a path.
std::string MakeEXPathComponent(std::string_view name);

// Whether the name is a path of more than one component. A "." in quotes
// counts too: such names go through the tree lookup, which honours quotes.
inline bool IsEXPath(std::string_view name)
{
    return name.find('.') != std::string_view::npos;
}

} // namespace exfile
