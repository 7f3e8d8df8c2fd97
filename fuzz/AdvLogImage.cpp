// LoadLog over arbitrary int arrays: the bytes are taken whole ints at a
// time, as the script's array holds them. A log that loads saves, loads
// and saves again to the same bytes; one that does not leaves the log as
// it was.
#include "adventure/advloglist/ADVLogList.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> image(data, data + size / 4 * 4);
    advloglist::CADVLogList log;
    log.AppendText("as it was", "name");
    const std::vector<std::uint8_t> before = log.MakeImage();
    if (!log.LoadImage(image.data(), image.size())) {
        if (log.MakeImage() != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> saved = log.MakeImage();
    advloglist::CADVLogList again;
    if (!again.LoadImage(saved.data(), saved.size()) || again.MakeImage() != saved)
        std::abort();
    return 0;
}
