// Reads the small settings stores from arbitrary files: common system data,
// message skip, a pass register and a VS file, each as a whole file as it
// comes or, for the compressed stores, as an arbitrary body in a sound
// image. What was read is then used and written back.
#include "data/commonsystemdata/CommonSystemData.h"
#include "data/msgskip/MsgSkip.h"
#include "data/passregister/PassRegister.h"
#include "data/savedata/CompressedSaveImage.h"
#include "data/vsfile/VSFile.h"
#include "fuzz/FuzzFolder.h"
#include "platform/Headless.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

// The bytes of a file, either raw or as the body of an image made with the store's tag. The
// provider may hold fewer bytes than the drawn length, and the body is then just as long as what
// is left.
std::vector<std::uint8_t> FileBytes(FuzzedDataProvider& input, const char* tag)
{
    // Drawn before the body. Changing the order of the draws changes what existing corpus inputs
    // mean.
    const bool wrapped = input.ConsumeBool();
    auto bytes = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
    if (!wrapped)
        return bytes;
    std::vector<std::uint8_t> image;
    savedata::MakeCompressedSaveImage(tag, bytes, image);
    return image;
}

void CommonSystemData(FuzzedDataProvider& input)
{
    fuzzsupport::WriteInput("CommonSystemData.sav", FileBytes(input, "CSD"));
    commonsystemdata::CCommonSystemData data;
    // Loading is optional, so that setting and saving also run on an object that has not read the
    // file.
    if (input.ConsumeBool())
        data.Load();
    data.SetInt(input.ConsumeRandomLengthString(8), 1);
    data.Save();
}

void MsgSkip(FuzzedDataProvider& input)
{
    // The range takes in zero and negative counts as well as ordinary ones.
    const int messages = input.ConsumeIntegralInRange(-8, 4096);
    fuzzsupport::WriteInput("MsgSkip.msk", input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096)));
    msgskip::CMsgSkip skip;
    skip.Start(messages, "");
    // Drawn from the whole int range, so the number may be negative or far beyond `messages`.
    skip.SetMessageRead(input.ConsumeIntegral<int>());
    skip.MarkNamedMessageRead(input.ConsumeRandomLengthString(8), 1, 2);
    skip.Save();
}

void PassRegister(FuzzedDataProvider& input)
{
    fuzzsupport::WriteInput("pass.sav", FileBytes(input, "PSR"));
    passregister::CPassRegister reg;
    reg.SetFileName("pass.sav");
    reg.HasInt(1);
    reg.AddString(input.ConsumeRandomLengthString(8));
}

// Reads typed values in an order the input chooses, so a read need not match what lies at that
// place in the file.
void VSFile(FuzzedDataProvider& input)
{
    fuzzsupport::WriteInput("f.vsf", input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096)));
    vsfile::CVSFile file;
    file.OpenRead("f.vsf");
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    // Stops when the input is used up, because an empty provider would go on returning 0 and pick
    // ReadByte every time. The cap of 64 bounds longer inputs.
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            file.ReadByte(i);
            break;
        case 1:
            file.ReadInt(i);
            break;
        case 2:
            file.ReadFloat(f);
            break;
        default:
            file.ReadString(s);
            break;
        }
    }
}

} // namespace

// libFuzzer calls this once before the first input, so the video driver is set before any store
// runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error boxes are recorded rather than shown.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::HostFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // The provider takes integers from the end of the data: a last byte of 6 gives 6 % 4 = 2, the
    // pass register. Empty input gives 0.
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        CommonSystemData(input);
        break;
    case 1:
        MsgSkip(input);
        break;
    case 2:
        PassRegister(input);
        break;
    default:
        VSFile(input);
        break;
    }
    // Clears the recorded boxes, so that they do not pile up from one input to the next.
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
