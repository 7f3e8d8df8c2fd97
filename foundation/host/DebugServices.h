#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Interface.h"
#include "platform/WindowMessages.h"

#include <cstdint>

class IMemory;

// The script debug information and the log viewer, as the rest of the engine
// sees them. The debug information's records are owned by it and stay valid
// until it is loaded again; none of them is counted.

class IDebugMode {
public:
    virtual bool IsDebugMode() = 0;
    virtual ~IDebugMode() = default;
};

// A script type: its code, its name and the types it is built of.
class IDebugFileObjType {
public:
    virtual int GetTypeCode() = 0;
    virtual const char* GetName() = 0;
    virtual int GetSubTypeCount() = 0;
    // Null outside 0 .. count - 1.
    virtual IDebugFileObjType* GetSubType(int index) = 0;
    virtual ~IDebugFileObjType() = default;
};

class IDebugFileFunction {
public:
    virtual const char* GetName() = 0;
    virtual const char* GetSignature() = 0;
    virtual const char* GetText() = 0;
    virtual int GetValue() = 0;
    virtual ~IDebugFileFunction() = default;
};

class IDebugFileStruct {
public:
    virtual const char* GetName() = 0;
    virtual const char* GetText() = 0;
    virtual int GetValue() = 0;
    virtual int GetMethodCount() = 0;
    virtual IDebugFileFunction* GetMethod(int index) = 0;
    virtual ~IDebugFileStruct() = default;
};

// A name declared in a source file.
class IDebugFileVarSource {
public:
    // 0 global, 1 local, 2 constant, 3 member.
    virtual int GetScopeKind() = 0;
    virtual IDebugFileObjType* GetType() = 0;
    virtual const char* GetName() = 0;
    virtual int GetFirstValue() = 0;
    virtual int GetFirstLine() = 0;
    virtual int GetSecondValue() = 0;
    virtual int GetSecondLine() = 0;
    virtual int GetIndex() = 0;
    virtual int GetFunction() = 0;
    virtual int GetIntValue() = 0;
    virtual float GetFloatValue() = 0;
    virtual const char* GetStringValue() = 0;
    virtual ~IDebugFileVarSource() = default;
};

// Indexes are checked against their counts; a bad one gives null, 0 or
// false.
class IDebugFile {
public:
    // The source file and line of a code offset, or -1 and -1 and false.
    virtual bool FindLine(int& file, int& line, int codeOffset) = 0;
    virtual bool GetLineCodeOffset(int file, int line, int& codeOffset) = 0;
    virtual int GetStructCount() = 0;
    virtual IDebugFileStruct* GetStruct(int index) = 0;
    virtual int GetFunctionCount() = 0;
    virtual IDebugFileFunction* FindFunction(const char* name) = 0;
    virtual IDebugFileFunction* GetFunction(int index) = 0;
    virtual int GetFileCount() = 0;
    virtual const char* GetFileName(int file) = 0;
    // No reference is added.
    virtual IMemory* GetFileText(int file) = 0;
    virtual int GetFileVariableCount(int file) = 0;
    virtual IDebugFileVarSource* GetFileVariable(int file, int index) = 0;
    // The authoring tool's named constants; absent ones read as 0, 0.0,
    // null and false.
    virtual bool HasIntConstant(const char* name) = 0;
    virtual int GetIntConstant(const char* name) = 0;
    virtual bool HasFloatConstant(const char* name) = 0;
    virtual float GetFloatConstant(const char* name) = 0;
    virtual bool HasStringConstant(const char* name) = 0;
    virtual const char* GetStringConstant(const char* name) = 0;
    virtual bool HasBoolConstant(const char* name) = 0;
    virtual bool GetBoolConstant(const char* name) = 0;
    virtual ~IDebugFile() = default;
};

// The log viewer's channels. The program-wide log holds one reference to it.
class IOutputLog : public IInterface {
public:
    // The new channel's number.
    virtual int AddChannel(const char* name) = 0;
    virtual void Write(int channel, const char* text) = 0;
    virtual void ClearText(int channel) = 0;
    virtual bool SaveToFile(int channel, const char* fileName) = 0;
    virtual bool AppendSaveName(int channel, const char* text) = 0;
    virtual bool ClearSaveName(int channel) = 0;
    // Appends to the default channel, which splits the text at CR LF.
    virtual void WriteDefault(const char* text) = 0;

protected:
    ~IOutputLog() = default;
};

// The main window's end of the message link to the debugger programs, for
// the debug plug-ins: a program's window is its link number, given to it
// at its start and announced back in its connect message.
class IDebugLink {
public:
    // The number the programs send to (the main window's).
    virtual std::uint32_t GetLinkNumber() = 0;
    // Sends the record to the program and waits until it was handled,
    // serving the records that arrive meanwhile. False when it did not
    // arrive: no such program, or no link.
    virtual bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                               std::uint32_t lParam) = 0;
    // Tells the program it is let go of, with the record sent as
    // SendToProgram sends it; while the host closes all its plug-ins, the
    // goodbyes are sent together once the last is closed and share one
    // wait, so that programs that hang cost the end of a run one wait in
    // all.
    virtual void SayGoodbye(std::uint32_t program, std::uint32_t message) = 0;
    virtual ~IDebugLink() = default;
};

// A debug plug-in: the engine's end of one debugger program. The main window
// creates the plug-ins in debug mode, opens them from its menu, hands them
// its messages from WM_USER on and asks them for interfaces it does not
// know itself.
class IJaffaDebugPlugin : public IInterface {
public:
    // False when the plug-in cannot work.
    virtual bool Initialize() = 0;
    // A program is connected.
    virtual bool IsOpen() = 0;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // The debug menu's caption for it; static, not the caller's.
    virtual const char* GetMenuText() = 0;
    // No reference is added; null for what it does not answer.
    virtual void* QueryInterface(const GUID& iid) = 0;
    virtual void OnWindowMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam) = 0;

protected:
    ~IJaffaDebugPlugin() = default;
};
