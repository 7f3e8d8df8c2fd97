/*
 * Finds a scenario function by name, readies its lines and answers questions about the arguments
 * of its call lines. A load goes through debug folders and the scenario archive in a fixed order;
 * text sources are parsed and built here, while archive entries are read as ready-made images.
 * Each load replaces the content of the one m_function, which the query methods then read. Callers
 * need CreateADVEngine first, then StartADVEngine, which takes the archive factory and the debug
 * state, and at the end DestroyADVEngine, which gives the factory reference back.
 */
#include "adventure/advengine/ADVEngine.h"

#include "adventure/advengine/ADVEngineTexts.h"
#include "adventure/advengine/FunctionCallSyntax.h"
#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/Memory.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/HostPath.h"
#include "platform/ProgramStart.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/TarnVMLibrary.h"

#include <cstdlib>
#include <memory>

namespace advengine {

namespace {

// The user's editor: a host path or a name found on PATH. The game's own
// setting names a Windows program and is never run.
constexpr const char* kEditorVariable = "MEREL_SCENARIO_EDITOR";

// Two such folders exist because LoadScenarioFunction searches one before the archive and the
// other as its last resort.
std::string DebugScenarioFolder(bool first)
{
    filesystem::CFilePath path;
    if (first)
        path.SetDebugFirstFolder();
    else
        path.SetDebugLastFolder();
    path.Append("SF");
    return path.Get();
}

// The game's main EX data, borrowed; null before it is made.
IEXReaderList* MainEX()
{
    const mainexfile::CMainEXFile* mainEX = GetMainEXFile();
    return mainEX ? mainEX->GetMainList() : nullptr;
}

// The folders the main EX data lists for scenario text, as paths in the
// game folder.
std::vector<std::string> ListedScenarioFolders()
{
    std::vector<std::string> folders;
    IEXReaderList* mainEX = MainEX();
    IEXArrayReader* array = mainEX ? mainEX->GetArray(texts::kScenarioFolders) : nullptr;
    // Without main EX data or without the list the count is 0, so the caller gets an empty vector
    // and its search simply moves on.
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        common::CStringWrapper folder;
        array->GetString(&folder, i, "");
        folders.push_back(MakeStoragePath(folder.Str()));
    }
    return folders;
}

// GetCallSignature packs these numbers into three bits each, so a new type must get a number no
// higher than 7 or it would spill into the parameter before it.
int ParameterTypeNumber(std::int32_t type)
{
    switch (type) {
    case tarnvm::typecode::Int: return 1;
    case tarnvm::typecode::Float: return 2;
    case tarnvm::typecode::Bool: return 3;
    case tarnvm::typecode::String: return 4;
    default: return 0;
    }
}

} // namespace

// Gives back the reference that Start took with AddRef. The debug file is borrowed and is left
// alone.
CADVEngine::~CADVEngine()
{
    m_function.Clear();
    if (m_archives)
        m_archives->Release();
}

// May run again on the same engine: the function is emptied, the factory reference is exchanged,
// and a debug file already found is kept. Without a main system the debug mode stays as it was,
// false on a new engine.
bool CADVEngine::Start()
{
    m_function.Clear();
    if (IMainSystem* mainSystem = host::GetMainSystem()) {
        auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(IID_IDebugMode));
        m_debugMode = debugMode && debugMode->IsDebugMode();
        // The debug file is asked for in debug mode only; otherwise m_debugFile stays null, and
        // null is what the argument readers are then handed.
        if (m_debugMode && !m_debugFile)
            m_debugFile = static_cast<IDebugFile*>(mainSystem->QueryInterface(IID_IDebugFile));
    } else {
        WriteDebugLogLine(texts::kNoMainSystem);
    }
    // The reference from an earlier Start goes first, or the assignment below would lose it and
    // the factory would keep one count too many.
    if (m_archives)
        m_archives->Release();
    m_archives = obkfactory::GetOBKFactory();
    if (!m_archives)
        return false;
    // This reference is held even if Start fails further down; the destructor or the next Start
    // releases it.
    m_archives->AddRef();
    auto* ini = host::QueryMainSystem<IFennIni2>(IID_IFennIni2);
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    // The extension is replaced together with its dot: a code name "Game.ain" gives "GameSF.obk".
    // A null code name counts as empty, leaving just "SF.obk".
    const std::string archive = RemoveExtension(codeName ? codeName : "") + "SF.obk";
    // A game without scenarios has no archive; its lookups find nothing.
    if (StorageFileExists(archive))
        m_archives->Open(obkfactory::kScenarioArchive, archive.c_str());
    return true;
}

// The return value and `loaded` answer different questions: true with `loaded` false means the
// function was found but did not build, and callers must then stop searching. When nothing is
// found, `loaded` is not touched.
bool CADVEngine::SearchFolder(const std::string& folder, const std::string& name, bool& loaded)
{
    for (const std::string& file : ListFilesRecursive(folder)) {
        // The first file that holds the name wins. ParseFile empties m_function before it reads,
        // so a file without the function leaves nothing behind for the next one.
        if (m_function.ParseFile(file, name)) {
            loaded = BuildAndReport(name);
            return true;
        }
    }
    return false;
}

bool CADVEngine::LoadFromArchive(const std::string& name)
{
    // Null when the factory was never taken or the scenario archive is not open. Both this and a
    // missing entry are a quiet "not here", unlike an unreadable entry, which is logged.
    IOBKFile* archive = m_archives ? m_archives->Get(obkfactory::kScenarioArchive) : nullptr;
    if (!archive || !archive->Exists(name.c_str()))
        return false;
    IMemory* entry = archive->LoadAll(name.c_str());
    // The image is read straight from the entry's buffer, so the entry may be released only after
    // ReadImage has returned.
    const bool read = entry && m_function.ReadImage(entry->GetBuffer(),
                                                    static_cast<std::size_t>(entry->GetSize()));
    if (entry)
        entry->Release();
    if (!read)
        WriteDebugLogLine(FormatString(texts::kEntryUnreadable, name.c_str()));
    return read;
}

// The order of the places decides which copy of a function wins. In debug mode a text file in the
// first folder hides the archive's entry of the same name, whereas the listed folders and the last
// folder serve only names the archive could not deliver.
bool CADVEngine::LoadScenarioFunction(const std::string& name)
{
    // Needed although ParseFile also clears: outside debug mode a name the archive lacks reaches
    // no parser, and the previous function would otherwise stay loaded.
    m_function.Clear();
    bool loaded = false;
    // Returns `loaded`, not true: a function found here with a syntax error ends the search as a
    // failure, so an older copy in the archive cannot silently take its place.
    if (m_debugMode && SearchFolder(DebugScenarioFolder(true), name, loaded))
        return loaded;
    if (LoadFromArchive(name))
        return true;
    // Also reached when the archive has the entry but its image could not be read.
    if (m_debugMode) {
        for (const std::string& folder : ListedScenarioFolders())
            if (SearchFolder(folder, name, loaded))
                return loaded;
        if (SearchFolder(DebugScenarioFolder(false), name, loaded))
            return loaded;
    }
    WriteDebugLogLine(FormatString(texts::kNotFound, name.c_str()));
    return false;
}

// Searches just the given file, without falling back to the archive or the folders.
bool CADVEngine::LoadScenarioFunctionFromFile(const std::string& file, const std::string& name)
{
    m_function.Clear();
    if (!m_debugMode)
        return true;
    if (m_function.ParseFile(file, name))
        return BuildAndReport(name);
    WriteDebugLogLine(FormatString(texts::kNotFoundInFile, file.c_str(), name.c_str()));
    return false;
}

// Must follow a successful ParseFile, which set the path that both the message and the editor use.
// After a failed build the function has no lines but keeps that path.
bool CADVEngine::BuildAndReport(const std::string& name)
{
    CToken errorToken;
    std::string errorText;
    if (m_function.BuildLines(errorToken, errorText))
        return true;
    usernotice::ShowMessage(FormatString(texts::kBoxHeader, m_function.GetPath().c_str()) +
                            FormatString(texts::kBoxFunction, name.c_str()) +
                            FormatString(texts::kBoxError, errorText.c_str()) + texts::kBoxFooter);
    // The error token is the first token of the failing line, so the editor opens where that line
    // begins, not at the exact token that broke it.
    OpenEditor(m_function.GetPath(), errorToken.line, errorToken.column);
    return false;
}

void CADVEngine::OpenLineInEditor(int line)
{
    OpenEditor(m_function.GetPath(), m_function.GetLineNumber(line), m_function.GetLineColumn(line));
}

void CADVEngine::OpenEditor(const std::string& path, int line, int column) const
{
    // Silent in these cases; only a missing editor setting or a failed start, both further down,
    // is logged.
    if (!m_debugMode || path.empty() || !MainEX())
        return;
    const char* editor = std::getenv(kEditorVariable);
    if (!editor || !*editor) {
        WriteDebugLogLine(texts::kNoEditor);
        return;
    }
    if (!platform::StartProgram(editor, {"/l", std::to_string(line), "/cl", std::to_string(column),
                                         platform::ToHostPath(path)}))
        WriteDebugLogLine(FormatString(texts::kEditorFailed, editor));
}

int CADVEngine::GetCallSignature(int line) const
{
    std::vector<std::int32_t> types;
    // The line is checked first because GetCallName gives an empty string for a line that is no
    // call, and that should not be looked up as a function.
    if (!m_function.GetCallLine(line) || !tarnvm::GetFunctionArgumentTypes(m_function.GetCallName(line).c_str(), types))
        return 0;
    std::uint32_t code = 0;
    // The first parameter ends up in the highest bits. For (int, string) the code goes from 0 to
    // 1, then to 1 * 8 + 4 = 12. An unknown type adds 0 but still takes its three bits, so the
    // positions of the others hold.
    for (const std::int32_t type : types)
        code = (code << 3) + static_cast<std::uint32_t>(ParameterTypeNumber(type));
    return static_cast<int>(code);
}

// `read` is a CValueSyntax member getter and `fallback` the matching default lookup of the virtual
// machine; the four public getters differ only in this pair, which must agree on T.
template <class T, class TRead, class TDefault>
bool CADVEngine::GetCallArg(T& out, int line, int argument, TRead read, TDefault fallback) const
{
    const CFunctionCallSyntax* call = m_function.GetCallLine(line);
    // For "f(1);" argument 1 lies past the end, so it takes the default exactly like an argument
    // left empty between commas.
    if (call && argument >= 0 && static_cast<std::size_t>(argument) < call->GetArguments().size()) {
        const CValueSyntax& value = call->GetArguments()[static_cast<std::size_t>(argument)];
        // An argument that finds no type (left empty, or naming nothing)
        // takes the declared default.
        if (value.GetType(m_function.GetCharMap(), m_debugFile) != CValueSyntax::kEmpty)
            return (value.*read)(out, m_function.GetCharMap(), m_debugFile);
    }
    // On a line that is no call the name is empty, and the lookup is left to report that there is
    // no default.
    return fallback(&out, m_function.GetCallName(line).c_str(), argument);
}

bool CADVEngine::GetCallArgInt(int& out, int line, int argument) const
{
    return GetCallArg(out, line, argument, &CValueSyntax::GetInt, tarnvm::GetFunctionArgumentDefaultInt);
}

bool CADVEngine::GetCallArgFloat(float& out, int line, int argument) const
{
    return GetCallArg(out, line, argument, &CValueSyntax::GetFloat, tarnvm::GetFunctionArgumentDefaultFloat);
}

bool CADVEngine::GetCallArgBool(bool& out, int line, int argument) const
{
    return GetCallArg(out, line, argument, &CValueSyntax::GetBool, tarnvm::GetFunctionArgumentDefaultBool);
}

bool CADVEngine::GetCallArgString(std::string& out, int line, int argument) const
{
    return GetCallArg(out, line, argument, &CValueSyntax::GetString, tarnvm::GetFunctionArgumentDefaultString);
}

namespace {

std::unique_ptr<CADVEngine> g_engine;

} // namespace

CADVEngine* GetADVEngine()
{
    return g_engine.get();
}

} // namespace advengine

bool CreateADVEngine()
{
    // The new engine is complete before the assignment destroys the old one, so pointers from an
    // earlier GetADVEngine are dangling afterwards.
    advengine::g_engine = std::make_unique<advengine::CADVEngine>();
    return true;
}

bool StartADVEngine()
{
    // False when CreateADVEngine has not run, as well as when Start itself fails.
    return advengine::g_engine && advengine::g_engine->Start();
}

void DestroyADVEngine()
{
    advengine::g_engine.reset();
}
