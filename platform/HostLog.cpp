/*
 * Passes each line to the writer last set, held in an atomic so threads may set and read it, or
 * else to standard error.
 */
#include "platform/HostLog.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<HostLogWriter> g_writer{nullptr};

} // namespace

void SetHostLogWriter(HostLogWriter writer)
{
    g_writer.store(writer);
}

void WriteHostLogLine(const std::string& line)
{
    if (const HostLogWriter writer = g_writer.load()) {
        writer(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace platform
