// Reads arbitrary bytes as a part model's save record or as a list of GUI
// messages, then writes what was read and checks that it reads back the
// same. The first byte chooses: below 128 a model record of version 12 +
// byte % 30 (12 to 41), else a message list.
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsDebugMode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

fileimage::CFileImageAnalyser Over(const Bytes& bytes)
{
    return fileimage::CFileImageAnalyser(bytes.data(), bytes.data() + bytes.size());
}

void CheckModel(int version, fileimage::CFileImageAnalyser& reader)
{
    partsengine::CGUIModel model;
    if (!model.Load(version, reader))
        return;
    fileimage::CFileImageMaker first;
    model.Save(first);
    partsengine::CGUIModel again;
    auto back = Over(first.GetImage());
    if (!again.Load(partsengine::CGUIModel::kVersion, back) || back.Remaining() != 0)
        std::abort();
    fileimage::CFileImageMaker second;
    again.Save(second);
    if (second.GetImage() != first.GetImage())
        std::abort();
}

void CheckMessages(fileimage::CFileImageAnalyser& reader)
{
    using List = partsengine::CGUIMessageList::EList;
    partsengine::CGUIMessageList list;
    if (!list.Load(List::Queue, reader))
        return;
    list.GetFrontStringValue(0);
    fileimage::CFileImageMaker first;
    list.Save(List::Queue, first);
    partsengine::CGUIMessageList again;
    auto back = Over(first.GetImage());
    if (!again.Load(List::Queue, back) || back.Remaining() != 0)
        std::abort();
    fileimage::CFileImageMaker second;
    again.Save(List::Queue, second);
    if (second.GetImage() != first.GetImage())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Comments are kept, so they take part in the round trip.
    partsengine::SetPartsDebugMode(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    fileimage::CFileImageAnalyser reader(data + 1, data + size);
    if (data[0] < 128)
        CheckModel(partsengine::CGUIModel::kOldestVersion + data[0] % 30, reader);
    else
        CheckMessages(reader);
    return 0;
}
