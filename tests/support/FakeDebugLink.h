#pragma once

#include "foundation/host/DebugServices.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// The main window's link as the debug plug-ins see it, in the test's own
// process: every record sent is kept, and an answer's mapping is read while
// the send lasts, as the program would.
class CFakeDebugLink : public IDebugLink {
public:
    struct SSent {
        std::uint32_t program = 0;
        std::uint32_t message = 0;
        std::uint32_t wParam = 0;
        std::uint32_t lParam = 0;
        // The answer's payload, for messages that carry one.
        std::optional<std::vector<std::uint8_t>> payload;
    };

    std::uint32_t GetLinkNumber() override { return number; }
    bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                       std::uint32_t lParam) override;
    // Kept as a record sent.
    void SayGoodbye(std::uint32_t program, std::uint32_t message) override { SendToProgram(program, message, 0, 0); }

    std::uint32_t number = 4242;
    std::vector<SSent> sent;
};

} // namespace testsupport
