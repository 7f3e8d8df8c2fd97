#pragma once

#include "foundation/host/DebugServices.h"

#include <string_view>

namespace debugfile {

// The script's debug information and with it debug mode, which a debug
// information file beside the compiled script switches on. Until the
// reader of that file exists the information stays empty and debug mode
// off, as without the file.
class CDebugFile : public IDebugFile, public IDebugMode {
public:
    // True: a missing file is no error; a file that is there is noted in
    // the log and not read yet.
    bool Load(std::string_view path);

    bool IsDebugMode() override { return m_debugMode; }

    bool FindLine(int& file, int& line, int) override
    {
        file = -1;
        line = -1;
        return false;
    }
    bool GetLineCodeOffset(int, int, int&) override { return false; }
    int GetStructCount() override { return 0; }
    IDebugFileStruct* GetStruct(int) override { return nullptr; }
    int GetFunctionCount() override { return 0; }
    IDebugFileFunction* FindFunction(const char*) override { return nullptr; }
    IDebugFileFunction* GetFunction(int) override { return nullptr; }
    int GetFileCount() override { return 0; }
    const char* GetFileName(int) override { return nullptr; }
    IMemory* GetFileText(int) override { return nullptr; }
    int GetFileVariableCount(int) override { return 0; }
    IDebugFileVarSource* GetFileVariable(int, int) override { return nullptr; }
    bool HasIntConstant(const char*) override { return false; }
    int GetIntConstant(const char*) override { return 0; }
    bool HasFloatConstant(const char*) override { return false; }
    float GetFloatConstant(const char*) override { return 0.0f; }
    bool HasStringConstant(const char*) override { return false; }
    const char* GetStringConstant(const char*) override { return nullptr; }
    bool HasBoolConstant(const char*) override { return false; }
    bool GetBoolConstant(const char*) override { return false; }

private:
    bool m_debugMode = false;
};

} // namespace debugfile
