// Opens arbitrary bytes as a movie file and reads every picture, as the
// player's decode thread does, then seeks to a key picture and reads on.
#include "fuzz/FuzzFolder.h"
#include "images/apeg/ApegDecoder.h"

#include <array>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::HostFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteInput("movie.apg", std::basic_string_view<std::uint8_t>(data, size));
    apeg::CApegDecoder decoder;
    if (!decoder.Open(host::GetStartFolder() + "\\movie.apg"))
        return 0;
    const apeg::SApegHeader& header = decoder.GetHeader();
    // Large pictures are legal but slow the search down.
    if (std::size_t{header.width} * header.height > 256 * 256)
        return 0;
    std::array<apeg::SApegFrame, 3> frames;
    auto readAll = [&] {
        for (int picture = 0; picture < 200; ++picture) {
            apeg::SApegFrame* frame = nullptr;
            for (auto& f : frames)
                if (!f.reference)
                    frame = &f;
            frame->Allocate(header.width, header.height);
            std::uint32_t time = 0;
            if (!decoder.ReadPicture(*frame, time))
                break;
        }
    };
    readAll();
    decoder.SetPendingSeek(decoder.KeyPictureAtOrBefore(static_cast<std::uint32_t>(header.duration / 2)));
    readAll();
    decoder.GetPictureDecoder().ForgetReferences();
    return 0;
}
