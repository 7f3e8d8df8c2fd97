#include "data/DataLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace data {

bool RegisterHLLLibraries()
{
    struct SLibrary {
        const char* name;
        tarnvm::HLLEntryFunc entry;
    };
    static constexpr SLibrary kLibraries[] = {
        {"VSFile", vsfile::VSFileDispatch},
        {"PassRegister", passregister::PassRegisterDispatch},
        {"CommonSystemData", commonsystemdata::CommonSystemDataDispatch},
        {"MsgSkip", msgskip::MsgSkipDispatch},
        {"OBKFactory", obkfactory::OBKFactoryDispatch},
        {"MainEXFile", mainexfile::MainEXFileDispatch},
        {"TextFile", textfile::TextFileDispatch},
        {"EXWriter", exfile::EXWriterDispatch},
    };
    bool registered = true;
    for (const SLibrary& library : kLibraries)
        registered = hllbinder::RegisterHLLLibrary(library.name, library.entry) && registered;
    return registered;
}

} // namespace data
