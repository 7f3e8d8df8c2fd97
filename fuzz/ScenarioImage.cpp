// Reads arbitrary bytes as a compiled scenario function, both as the whole
// image and as the bit stream inside one (compressed here, so that the
// mutations reach the line records rather than the stream's checksum), and
// asks every question the script may ask about what was read.
#include "adventure/advengine/FunctionCallSyntax.h"
#include "adventure/advengine/FunctionSyntax.h"
#include "adventure/advengine/ScenarioImage.h"
#include "foundation/nutria/ZlibCodec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The image of a bit stream: the header, then the stream compressed.
std::vector<std::uint8_t> WrapStream(const std::uint8_t* data, std::size_t size)
{
    nutria::CZlibCompressor compressor;
    IMemory* packed = compressor.Compress(data, static_cast<int>(size));
    if (!packed)
        return {};
    std::vector<std::uint8_t> image(advengine::kScenarioImageHeaderSize);
    const std::int32_t header[] = {advengine::kScenarioImageVersion, packed->GetSize(), static_cast<std::int32_t>(size)};
    std::memcpy(image.data(), advengine::kScenarioImageTag, 4);
    std::memcpy(image.data() + 4, header, sizeof header);
    image.insert(image.end(), packed->GetBuffer(), packed->GetBuffer() + packed->GetSize());
    packed->Release();
    return image;
}

std::size_t Ask(const std::uint8_t* data, std::size_t size)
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
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::size_t total = Ask(data, size);
    if (size > 0) {
        const std::vector<std::uint8_t> image = WrapStream(data, size);
        total += Ask(image.data(), image.size());
    }
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
