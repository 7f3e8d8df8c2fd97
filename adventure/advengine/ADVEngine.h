#pragma once

#include "adventure/advengine/FunctionSyntax.h"

#include <string>
#include <vector>

class IDebugFile;
class IOBKFactory;

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// "ADVEngine": loads one scenario function at a time and answers the
// script's questions about its lines. It runs nothing itself; the script
// walks the lines in its own loop.
namespace advengine {

class CADVEngine {
public:
    CADVEngine() = default;
    ~CADVEngine();
    CADVEngine(const CADVEngine&) = delete;
    CADVEngine& operator=(const CADVEngine&) = delete;

    // Takes the debug state, the archive factory and the scenario archive
    // ("<code name without extension>SF.obk", when the game has one). False
    // without the factory or the start ini.
    bool Start();

    // Empties the function, then takes the first place that has it: in
    // debug mode the text files of the first debug folder's "SF", the
    // scenario archive, in debug mode the folders the main EX data lists
    // and the last debug folder's "SF". A text function that does not build
    // ends the search with its error box and the editor.
    bool LoadScenarioFunction(const std::string& name);
    // Outside debug mode true, with nothing loaded.
    bool LoadScenarioFunctionFromFile(const std::string& file, const std::string& name);
    void UnloadScenarioFunction() { m_function.Clear(); }
    // In debug mode, the text function's file at the line's position (line
    // and column 1 outside the lines).
    void OpenLineInEditor(int line);

    // The parameter types of the script function the call line names,
    // three bits each in declaration order: int 1, float 2, bool 3, string
    // 4, any other 0. 0 without such a function or call line.
    int GetCallSignature(int line) const;
    // The argument in the type asked for, else the called function's
    // declared default of exactly that type; false, with out untouched,
    // when neither exists.
    bool GetCallArgInt(int& out, int line, int argument) const;
    bool GetCallArgFloat(float& out, int line, int argument) const;
    bool GetCallArgBool(bool& out, int line, int argument) const;
    bool GetCallArgString(std::string& out, int line, int argument) const;

    const CFunctionSyntax& GetFunction() const { return m_function; }
    bool IsDebugMode() const { return m_debugMode; }

private:
    // Through the text files of the folder and all below it; true when one
    // of them has the function, with the result of its build in `loaded`.
    bool SearchFolder(const std::string& folder, const std::string& name, bool& loaded);
    bool LoadFromArchive(const std::string& name);
    // Builds the lines of a function found in a text file; on a syntax
    // error shows the box and opens the editor at the failing line.
    bool BuildAndReport(const std::string& name);
    void OpenEditor(const std::string& path, int line, int column) const;
    // Reads the argument when the line is a call that has it and its type
    // resolves; else the called function's default.
    template <class T, class TRead, class TDefault>
    bool GetCallArg(T& out, int line, int argument, TRead read, TDefault fallback) const;

    IOBKFactory* m_archives = nullptr;
    bool m_debugMode = false;
    // The debug information is the main system's; it outlives the engine.
    IDebugFile* m_debugFile = nullptr;
    CFunctionSyntax m_function;
};

// Null outside the components' life.
CADVEngine* GetADVEngine();

tarnvm::CHLLValue* ADVEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments);
// Makes the binder serve "ADVEngine"; false when it refused.
bool RegisterHLLLibrary();

} // namespace advengine

// Replaces an engine made before.
bool CreateADVEngine();
bool StartADVEngine();
void DestroyADVEngine();
