#pragma once

#include <string>

class IVMArray;

namespace tarnvm {

class CJaffaVM;

// The "system" library's comment calls on resume images. Problems with the
// script's array are reported as script errors, which stop the machine.

// The texts of the array's elements, in order, become the image's comments.
bool ResumeWriteComments(CJaffaVM& vm, const std::string& key, const std::string& name, IVMArray* array);
// The image's comments fill the array, one element each; a failed read
// empties it.
bool ResumeReadComments(CJaffaVM& vm, const std::string& key, const std::string& name, IVMArray* array);

} // namespace tarnvm
