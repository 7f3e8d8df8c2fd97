/*
 * Serves the parts viewer by having the parts engine dump either its whole state or one part into
 * an image, which is then sent to the program. Nothing is kept between requests.
 */
#include "debug/dpparts/DPParts.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/PartsStateImage.h"

namespace dpparts {

namespace {

constexpr const char* kProgram = "DPParts";
constexpr const char* kMapping = "QuillVMParts";
// "パーツ(&P)"
constexpr const char* kMenuText = "\x83\x70\x81\x5b\x83\x63(&P)";

} // namespace

CDPParts::CDPParts() : CDebugPluginBase({kProgram, kMenuText, kConnect, kDisconnect}) {}

void CDPParts::OnRequest(std::uint32_t message, platform::WParam, platform::LParam lParam)
{
    // Nobody to answer: the dump is not made.
    partsengine::CGUIEngine* engine = partsengine::GetGUIEngine();
    if (!engine || GetProgram() == 0 || (message != kState && message != kPart))
        return;
    fileimage::CFileImageMaker maker;
    // The message picks the dump, and for a single part lParam says which one. The answer goes out
    // under the same message number, and only if the dump succeeded.
    const bool made =
        message == kState
            ? partsengine::DumpPartsStateForDebugger(*engine, maker)
            : partsengine::DumpPartForDebugger(engine->GetMainScene().GetStackConst().GetListConst(),
                                               static_cast<std::int32_t>(lParam), maker);
    if (made)
        debugplugin::SendAnswer(GetProgram(), kMapping, maker.GetImage(), message);
}

IJaffaDebugPlugin* CreateDPParts(platform::WindowHandle, void*)
{
    return new CDPParts;
}

} // namespace dpparts
