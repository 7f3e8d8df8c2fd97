#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// The host's small script libraries that give scripts thin access to the
// platform. Entry functions take (result to fill, function number in the
// script's declaration, arguments); an unknown function number gives the
// invalid result. "Clipboard" and "InputString" keep one program-wide
// object each, made and destroyed with the components; the others keep no
// state and look up what they need on every call.

namespace clipboard {
tarnvm::CHLLValue* ClipboardDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments);
bool CreateClipboard();
void DestroyClipboard();
} // namespace clipboard

namespace filedialog {
tarnvm::CHLLValue* FileDialogDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments);
}

namespace fileoperation {
tarnvm::CHLLValue* FileOperationDispatch(tarnvm::CHLLValue* result, unsigned function,
                                         std::vector<tarnvm::CHLLArg>* arguments);
}

namespace installinfo {
tarnvm::CHLLValue* InstallInfoDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments);
}

namespace outputlog {
tarnvm::CHLLValue* OutputLogDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments);
}

namespace inputstring {
tarnvm::CHLLValue* InputStringDispatch(tarnvm::CHLLValue* result, unsigned function,
                                       std::vector<tarnvm::CHLLArg>* arguments);
bool CreateInputString();
void DestroyInputString();
} // namespace inputstring

namespace platformlibs {

// Makes the binder serve "Clipboard", "FileDialog", "FileOperation",
// "InstallInfo", "OutputLog" and "InputString" with the entry functions
// above; called at component creation, before the machine loads its
// script. False when the binder refused one of the names.
bool RegisterHLLLibraries();

} // namespace platformlibs
