#include "foundation/thread/ProcessExit.h"

#include "platform/Clock.h"
#include "platform/Process.h"

bool WaitForProcessExit(std::uint32_t processId, const std::function<void()>& pumpOneMessage)
{
    using platform::EProcessStatus;
    for (;;) {
        switch (platform::QueryProcessStatus(processId)) {
        case EProcessStatus::Running:
            break;
        case EProcessStatus::NotFound:
        case EProcessStatus::Exited:
            return true;
        case EProcessStatus::Unknown:
            return false;
        }
        if (pumpOneMessage)
            pumpOneMessage();
        // Polling without a pause would take a whole core for as long as
        // the other process lives.
        platform::SleepMilliseconds(1);
    }
}
