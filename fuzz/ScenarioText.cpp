// Reads arbitrary bytes as scenario text: every token, every function the
// text lists, each found and built into lines, and the lines' answers.
#include "adventure/advengine/FunctionSyntax.h"
#include "adventure/advengine/TokenAnalyser.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every token takes at least one byte: the walk ends.
    advengine::CTokenAnalyser tokens(text.data(), text.data() + text.size());
    std::size_t count = 0;
    while (!tokens.Next().Is(advengine::CToken::kEnd))
        if (++count > size)
            std::abort();

    std::size_t total = 0;
    std::vector<std::string> names = advengine::CFunctionSyntax::ListFunctionNamesInText(text);
    names.push_back("f");
    if (names.size() > 8)
        names.resize(8);
    for (const std::string& name : names) {
        advengine::CFunctionSyntax function;
        if (!function.ParseText(text, name))
            continue;
        advengine::CToken errorToken;
        std::string error;
        const bool built = function.BuildLines(errorToken, error);
        if (built == !error.empty() || (!built && function.GetLineCount() != 0))
            std::abort();
        for (int i = 0; i < function.GetLineCount(); ++i) {
            if (function.GetLineNumber(i) < 1 || function.GetLineColumn(i) < 1)
                std::abort();
            total += function.GetLineText(i).size() + function.GetMessageText(i).size() +
                     function.GetIfArgument(i).size() + function.GetCallName(i).size();
        }
        total += function.GetAttribute("key").size() + function.ContainsLowerCaseIf();
    }
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
