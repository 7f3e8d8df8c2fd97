#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mainsystem {

// Cuts a command line into (name, value) pairs: "-X=value" and "/X=value"
// (the value may be double-quoted to hold spaces) give the one-letter name
// X; quoted or bare words give an empty name.
class CCmdLineCutter {
public:
    struct SPair {
        std::string name;
        std::string value;
    };

    // False for a switch without "=" or a quote left open: then the whole
    // line is invalid and no pair is kept.
    bool Cut(std::string_view commandLine);

    const std::vector<SPair>& GetPairs() const { return m_pairs; }

private:
    std::vector<SPair> m_pairs;
};

} // namespace mainsystem
