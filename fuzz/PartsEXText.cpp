// Reads arbitrary bytes as the EX text of a part (node "part") through
// CGUIComponent::ReadEX into a part of a component list, then writes the
// part's EX text, reads that into a second part and checks that it writes
// the same text. The first byte chooses the EX version (its value % 6:
// versions up to 3 store kinds as old numbers). There is no CG manager:
// every CG name but the empty one is missing. The widget kinds built so far
// are registered.
#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReaderInterface.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/widgets/WidgetViews.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

IEXTreeReader* PartNode(IEXReader* reader) { return reader ? reader->GetTree("part") : nullptr; }

std::string Written(const partsengine::CGUIComponent& part)
{
    std::string text = "part\r\n";
    if (!part.WriteEXText("*\t", text))
        std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The widget kinds built so far read their own nodes.
    static const bool registered = (partsengine::RegisterWidgetViews(), true);
    (void)registered;
    if (size < 1 || size > 8192)
        return 0;
    const int version = data[0] % 6;
    partsengine::CLLPartsFactory factory;
    partsengine::CGUIComponentList list(nullptr, &factory);
    IEXReader* reader = CreateEXReaderFromText(data + 1, int(size - 1));
    partsengine::CGUIComponent* part = list.GetComponent(1);
    const bool read = part->ReadEX(0, version, PartNode(reader));
    // Whatever happened, the part has a view.
    if (!part->GetView())
        std::abort();
    if (read) {
        const std::string first = Written(*part);
        IEXReader* written =
            CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(first.data()), int(first.size()));
        if (!written)
            std::abort();
        partsengine::CGUIComponent* again = list.GetComponent(2);
        if (!again->ReadEX(0, 5, PartNode(written)) || Written(*again) != first)
            std::abort();
        written->Release();
    }
    if (reader)
        reader->Release();
    return 0;
}
