/*
 * Keeps each message sent as a record and reports success, so a test can inspect the traffic
 * afterwards.
 */
#include "tests/support/FakeDebugLink.h"

#include "tests/support/DebugLinkClient.h"

namespace testsupport {

bool CFakeDebugLink::SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                                   std::uint32_t lParam)
{
    SSent record{program, message, wParam, lParam, std::nullopt};
    // Read before returning, because the mapping need only last as long as the send.
    if (const std::string mapping = AnswerMappingOf(message); !mapping.empty())
        record.payload = ReadAnswerMapping(mapping);
    sent.push_back(std::move(record));
    return true;
}

} // namespace testsupport
