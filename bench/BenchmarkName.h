#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench {

// A benchmark's name "<case>/<role>/<args>" in its parts; the role is
// "merel" or "reference" for the two halves of a compared pair.
struct SBenchmarkName {
    std::string caseName;
    std::string role;
    // "/<args>", or empty.
    std::string rest;

    // What both roles of a case share: "<case>/<args>".
    std::string Key() const { return caseName + rest; }
    // The same case and arguments in another role.
    std::string WithRole(std::string_view other) const { return caseName + "/" + std::string(other) + rest; }
};

// Nothing for a name without a role.
inline std::optional<SBenchmarkName> ParseBenchmarkName(const std::string& name)
{
    const auto first = name.find('/');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = name.find('/', first + 1);
    SBenchmarkName parsed;
    parsed.caseName = name.substr(0, first);
    parsed.role = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos)
        parsed.rest = name.substr(second);
    return parsed;
}

} // namespace bench
