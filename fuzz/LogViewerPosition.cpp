// Reads "LogViewerWindowPos.sav" from arbitrary bytes; a rectangle taken
// is one the window can open at, and it writes and reads back the same.
#include "debug/crayfish/LogViewerPosition.h"
#include "foundation/host/ProcessGlobals.h"
#include "fuzz/FuzzFolder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The screen the rectangle must touch is the offscreen driver's.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::HostFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteInput(crayfish::kPositionFileName, std::vector<std::uint8_t>(data, data + size));
    const std::string& folder = host::GetStartFolder();
    crayfish::SWindowPosition position;
    if (!crayfish::LoadLogViewerPosition(folder, position))
        return 0;
    if (size < 24 || position.width < 1 || position.height < 1)
        std::abort();
    crayfish::SWindowPosition again;
    if (!crayfish::SaveLogViewerPosition(folder, position) || !crayfish::LoadLogViewerPosition(folder, again) ||
        again.left != position.left || again.top != position.top || again.width != position.width ||
        again.height != position.height)
        std::abort();
    return 0;
}
