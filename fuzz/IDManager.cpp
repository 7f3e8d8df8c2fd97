// Loads arbitrary bytes as an identifier manager's saved state and then
// hands out, reserves and frees identifiers over whatever was loaded.
#include "foundation/common/IDManager.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Splits one input into the manager's two numbers, an image to load and a run of steps, then
// checks the state by a round trip. The result of the first load is ignored, so the steps and the
// round trip also run on a manager whose load failed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int first = input.ConsumeIntegral<int>();
    const int max = input.ConsumeIntegralInRange<int>(-4, 1 << 20);
    const std::vector<std::uint8_t> image = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096));

    common::CIDManager manager(first, max);
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    manager.Load(40, reader);

    // Once the bytes run out the provider yields only the lowest value of a range, so more steps
    // would just repeat one call.
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        const int id = input.ConsumeIntegral<int>();
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            manager.Allocate();
            break;
        case 1:
            manager.Reserve(id);
            break;
        default:
            manager.Free(id);
            break;
        }
    }

    // What was saved loads back to the same state.
    fileimage::CFileImageMaker saved;
    manager.Save(saved);
    common::CIDManager copy(first, max);
    fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetData() + saved.GetSize());
    if (!copy.Load(40, again))
        std::abort();
    fileimage::CFileImageMaker resaved;
    copy.Save(resaved);
    // Comparing the two images covers whatever state Save writes, without looking inside the
    // manager.
    if (resaved.GetImage() != saved.GetImage())
        std::abort();
    return 0;
}
