// Reads arbitrary bytes as a compiled scenario function and asks every
// question the script may ask about what was read.
#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/FunctionSyntax.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    advengine::CFunctionSyntax function;
    if (!function.ReadImage(data, size)) {
        if (function.GetLineCount() != 0 || !function.GetAttributes().empty())
            std::abort();
        return 0;
    }
    std::size_t total = 0;
    for (int i = -1; i <= function.GetLineCount(); ++i) {
        total += function.GetLineText(i).size() + function.GetMessageText(i).size() + function.GetCallName(i).size() +
                 function.GetIfFunctionName(i).size() + function.GetIfArgument(i).size();
        total += static_cast<std::size_t>(function.GetLineKind(i) + function.GetIfCompareValue(i));
        if (const auto* call = function.GetCallLine(i)) {
            for (const advengine::CValueSyntax& value : call->GetArguments()) {
                int number = 0;
                float real = 0.0f;
                bool truth = false;
                std::string text;
                total += value.GetDisplayText(function.GetCharMap()).size();
                total += static_cast<std::size_t>(value.GetType(function.GetCharMap(), nullptr));
                total += value.GetInt(number, function.GetCharMap(), nullptr) + value.GetBool(truth, function.GetCharMap(), nullptr);
                total += value.GetFloat(real, function.GetCharMap(), nullptr) + value.GetString(text, function.GetCharMap(), nullptr);
            }
        }
    }
    for (const auto& [key, value] : function.GetAttributes())
        total += function.GetAttribute(function.GetCharMap().IndicesToText(key)).size();
    total += function.ContainsLowerCaseIf();
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
