// A plug-in for the host's tests: every supplier it is handed is tried (a
// decompressor asked for and given back) and noted, one line each, in the
// file that $MEREL_PLUGIN_LOG names.
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void SetComponentSupplier(IComponentSupplier* supplier)
{
    const char* logPath = std::getenv("MEREL_PLUGIN_LOG");
    FILE* log = logPath ? std::fopen(logPath, "a") : nullptr;
    if (!log)
        return;
    auto* codec = supplier ? static_cast<IInterface*>(supplier->QueryInterface(IID_IDecompressor)) : nullptr;
    std::fprintf(log, "supplier %p main system %s decompressor %s\n", static_cast<void*>(supplier),
                 supplier && supplier->GetMainSystem() ? "yes" : "no", codec ? "yes" : "no");
    if (codec)
        codec->Release();
    std::fclose(log);
}
