/*
 * Carries the traffic between a plug-in and its outside program: starting it, sending it records,
 * saying goodbye and passing payloads through a named mapping. The link is fetched from the main
 * system at the time of the call, and without one nothing is started or sent. SendAnswer fills its
 * mapping first and then goes through SendToProgram.
 */
#include "debug/debugplugin/DebugProgramLink.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/win32only/FileMapping.h"
#include "platform/HostPath.h"
#include "platform/ProgramStart.h"

#include <limits>
#include <string>
#include <utility>

namespace debugplugin {

namespace {

IDebugLink* GetDebugLink()
{
    return host::QueryMainSystem<IDebugLink>(IID_IDebugLink);
}

} // namespace

std::uint32_t ProgramFromLParam(platform::LParam lParam)
{
    return static_cast<std::uint32_t>(lParam);
}

void StartDebugProgram(std::string_view programName)
{
    IDebugLink* link = GetDebugLink();
    if (!link)
        return;
    const std::string path = platform::ToHostPath(MakeStoragePath("DP\\" + std::string(programName)));
    // The number as the programs read a window handle: signed decimal.
    platform::StartProgram(path, {std::to_string(static_cast<std::int32_t>(link->GetLinkNumber()))});
}

bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    IDebugLink* link = program != 0 ? GetDebugLink() : nullptr;
    return link && link->SendToProgram(program, message, wParam, lParam);
}

void LetProgramGo(std::uint32_t& program, std::uint32_t disconnectMessage)
{
    // With the number already cleared, a second call finds 0 and sends no second goodbye.
    const std::uint32_t told = std::exchange(program, 0);
    if (IDebugLink* link = told != 0 ? GetDebugLink() : nullptr)
        link->SayGoodbye(told, disconnectMessage);
}

bool SendAnswer(std::uint32_t program, std::string_view mappingName, const std::vector<std::uint8_t>& payload,
                std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    constexpr std::size_t kLengthSize = 4;
    // The bound leaves room for the length word, so length + kLengthSize below cannot wrap.
    if (program == 0 || payload.size() > std::numeric_limits<std::uint32_t>::max() - kLengthSize)
        return false;
    const auto length = static_cast<std::uint32_t>(payload.size());
    win32only::CFileMapping mapping;
    std::uint8_t lengthWord[kLengthSize];
    // Lowest byte first whatever the host's byte order: a length of 300 is written as 44, 1, 0, 0.
    for (std::size_t i = 0; i < kLengthSize; ++i)
        lengthWord[i] = static_cast<std::uint8_t>(length >> (8 * i));
    // An empty payload is just its length word; a failed step ends here, before a record is sent.
    if (!mapping.Create(mappingName, length + kLengthSize) || !mapping.Write(0, lengthWord, kLengthSize) ||
        (length > 0 && !mapping.Write(kLengthSize, payload.data(), length)))
        return false;
    return SendToProgram(program, message, wParam, lParam);
}

} // namespace debugplugin
