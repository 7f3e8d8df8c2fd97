#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// The entry functions of the data subsystem's script libraries: (result to
// fill, function number in the script's declaration, arguments). An unknown
// function number gives the invalid result.

namespace commonsystemdata {
tarnvm::CHLLValue* CommonSystemDataDispatch(tarnvm::CHLLValue* result, unsigned function,
                                            std::vector<tarnvm::CHLLArg>* arguments);
}
namespace exfile {
tarnvm::CHLLValue* EXWriterDispatch(tarnvm::CHLLValue* result, unsigned function,
                                    std::vector<tarnvm::CHLLArg>* arguments);
}
namespace mainexfile {
tarnvm::CHLLValue* MainEXFileDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments);
}
namespace msgskip {
tarnvm::CHLLValue* MsgSkipDispatch(tarnvm::CHLLValue* result, unsigned function,
                                   std::vector<tarnvm::CHLLArg>* arguments);
}
namespace obkfactory {
tarnvm::CHLLValue* OBKFactoryDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments);
}
namespace passregister {
tarnvm::CHLLValue* PassRegisterDispatch(tarnvm::CHLLValue* result, unsigned function,
                                        std::vector<tarnvm::CHLLArg>* arguments);
}
namespace textfile {
tarnvm::CHLLValue* TextFileDispatch(tarnvm::CHLLValue* result, unsigned function,
                                    std::vector<tarnvm::CHLLArg>* arguments);
}
namespace vsfile {
tarnvm::CHLLValue* VSFileDispatch(tarnvm::CHLLValue* result, unsigned function,
                                  std::vector<tarnvm::CHLLArg>* arguments);
}

namespace data {

// Makes the binder serve "VSFile", "PassRegister", "CommonSystemData",
// "MsgSkip", "OBKFactory", "MainEXFile", "TextFile" and "EXWriter" with the
// entry functions above. The host calls it once at start-up, before the
// machine loads its script; scripts loaded earlier stay bound to nothing.
// False when the binder refused one of the names.
bool RegisterHLLLibraries();

} // namespace data
