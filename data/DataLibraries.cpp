/*
 * Ties each script library name to its entry function and hands the table to the binder; a library
 * missing from the table is not registered here, and the binder's answer is returned as it is.
 */
#include "data/DataLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace data {

bool RegisterHLLLibraries()
{
    static constexpr hllbinder::SHLLLibrary kLibraries[] = {
        {"VSFile", vsfile::VSFileDispatch},
        {"PassRegister", passregister::PassRegisterDispatch},
        {"CommonSystemData", commonsystemdata::CommonSystemDataDispatch},
        {"MsgSkip", msgskip::MsgSkipDispatch},
        {"OBKFactory", obkfactory::OBKFactoryDispatch},
        {"MainEXFile", mainexfile::MainEXFileDispatch},
        {"TextFile", textfile::TextFileDispatch},
        {"EXWriter", exfile::EXWriterDispatch},
    };
    return hllbinder::RegisterHLLLibraries(kLibraries);
}

} // namespace data
