#pragma once

#include "debug/debugfile/DebugTables.h"
#include "debug/debugfile/LineIndex.h"
#include "foundation/host/DebugServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace debugfile {

// The script's debug information and with it debug mode, which a valid
// debug information file beside the compiled script switches on. Its
// records stay valid until the next load.
class CDebugFile : public IDebugFile, public IDebugMode {
public:
    // True without a file (a folder of that name counts as none): debug
    // mode stays off. A file that is there is read; a damaged one is
    // reported once with its path and answers false.
    bool Load(std::string_view path);
    // The front of Load over bytes, without a report; `name` names the
    // file in the line that refuses a body past its bound.
    bool Read(const std::uint8_t* data, std::size_t size, std::string_view name = "debug information");

    // What a debug information file may hold, and its body: the game's
    // sources, their line tables and declarations, which no game takes
    // past a few dozen megabytes. Files past these are damaged.
    static constexpr std::uint32_t kMaxFileBytes = 256u << 20;
    static constexpr std::uint32_t kMaxBodyBytes = 512u << 20;

    bool IsDebugMode() override { return m_debugMode; }

    bool FindLine(int& file, int& line, int codeOffset) override;
    bool GetLineCodeOffset(int file, int line, int& codeOffset) override;
    int GetStructCount() override { return static_cast<int>(m_tables.structs.size()); }
    IDebugFileStruct* GetStruct(int index) override;
    int GetFunctionCount() override { return static_cast<int>(m_tables.functions.size()); }
    IDebugFileFunction* FindFunction(const char* name) override;
    IDebugFileFunction* GetFunction(int index) override;
    int GetFileCount() override { return static_cast<int>(m_tables.files.size()); }
    const char* GetFileName(int file) override;
    IMemory* GetFileText(int file) override;
    int GetFileVariableCount(int file) override;
    IDebugFileVarSource* GetFileVariable(int file, int index) override;
    bool HasIntConstant(const char* name) override;
    int GetIntConstant(const char* name) override;
    bool HasFloatConstant(const char* name) override;
    float GetFloatConstant(const char* name) override;
    bool HasStringConstant(const char* name) override;
    const char* GetStringConstant(const char* name) override;
    bool HasBoolConstant(const char* name) override;
    bool GetBoolConstant(const char* name) override;

private:
    void Clear();
    SSourceFile* File(int file);

    SDebugTables m_tables;
    CLineIndex m_lines;
    std::unordered_map<std::string, std::size_t> m_functionNames; // the later of equal names
    bool m_debugMode = false;
};

} // namespace debugfile
