#pragma once

#include "data/exfile/EXMessages.h"
#include "foundation/formatter/FormatString.h"

#include <string>

namespace extest {

// A log line at a token: its line, its source text, the message.
inline std::string At(int line, const std::string& source, const std::string& message)
{
    return FormatString(exfile::kMsgErrorAtToken, line, source.c_str(), message.c_str()) + "\n";
}

} // namespace extest
