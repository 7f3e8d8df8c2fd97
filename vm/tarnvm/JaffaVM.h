#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/memory/FastIntVector.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/CallProfiler.h"
#include "vm/tarnvm/DispatchTable.h"
#include "vm/tarnvm/HLLWordEntry.h"
#include "vm/tarnvm/IntStack.h"
#include "vm/tarnvm/JaffaVMDebug.h"
#include "vm/tarnvm/MathLibrary.h"
#include "vm/tarnvm/MemoryFileCompress.h"
#include "vm/tarnvm/PageMachine.h"
#include "vm/tarnvm/PageTable.h"
#include "vm/tarnvm/ResumeManager.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IDebugMode;
class IFennIni2;
class IQuillPath;
class ISaveData;
class IShutdown;
class IWinMsg;

namespace tarnvm {

class CHLLArg;
class CHLLValue;
class CJaffaVM;
struct SResumeState;

namespace vmstate {
inline constexpr std::int32_t Run = 0;
inline constexpr std::int32_t Polling = 1; // only window messages, an instruction per pass while nested
inline constexpr std::int32_t Leave = 2;
} // namespace vmstate

namespace framekind {
inline constexpr std::int32_t Entry = 0;    // the main function, the global constructor
inline constexpr std::int32_t Function = 1;
inline constexpr std::int32_t Method = 2;
inline constexpr std::int32_t Native = 3;   // a function run from native code
inline constexpr std::int32_t Bottom = 4;
} // namespace framekind

// Return addresses that end a run instead of going back into code.
namespace returnaddress {
inline constexpr std::int32_t EndOfMain = -1;
inline constexpr std::int32_t EndOfNestedRun = -2;
} // namespace returnaddress

// The machine's error box for native code: its reports may be continued.
class CErrorMsgBox final : public IErrorMsgBox {
public:
    explicit CErrorMsgBox(CJaffaVM& vm) : m_vm(vm) {}
    void Show(const char* text) override;

private:
    CJaffaVM& m_vm;
};

// The game-message view over the machine's program.
class CVMGameMsg final : public IVMGameMsg {
public:
    explicit CVMGameMsg(const CAinFile& program) : m_program(program) {}
    int GetMessageCount() override { return m_program.GetMessageCount(); }

private:
    const CAinFile& m_program;
};

// The script machine: owns the program, the page heap, the operand stack
// and the call stacks, and runs the script on the thread that made it.
// Everything it does happens on that thread; it takes no lock.
class CJaffaVM final : public common::SuicideRefCounter<IVM>, public IPageMachine {
public:
    static constexpr unsigned kInitialStackCells = 0x4000;
    // A script that keeps pushing is stopped here instead of exhausting the
    // heap (64 MiB of cells).
    static constexpr unsigned kMaxStackCells = 1u << 24;
    // Argument words a call can pass.
    static constexpr int kMaxArgumentWords = 256;
    using ArgumentWords = std::array<std::int32_t, kMaxArgumentWords>;

    // Takes over the caller's reference to the save-data service.
    explicit CJaffaVM(ISaveData* saveData);
    ~CJaffaVM() override;

    bool Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) override;
    bool Run() override;
    bool RunUntilMessagePump() override;
    void* QueryInterface(const GUID& iid) override;

    const CAinFile& GetProgram() const override { return m_program; }
    bool RunMethod(std::int32_t function, std::int32_t thisPage, std::int32_t& returnedPage) override;
    std::int32_t GetCurrentLocalPage() const override;

    // Frames.
    void EnterFunction(std::int32_t kind, std::int32_t returnAddress, std::int32_t codeAddress)
    {
        m_kindStack.Push(kind);
        m_returnStack.Push(returnAddress);
        m_ip = m_codeStart + codeAddress;
    }
    bool PushLocalPage(std::int32_t page);
    // The same for a page already looked up (null when it is none).
    bool PushLocalPage(std::int32_t page, CFuncPage* local);
    bool PopLocalPage();
    bool PushStructPage(std::int32_t page);
    bool RefreshLocalPage();
    bool RefreshStructPage();
    // Stops the script without a report, as a stop chosen by the user does.
    void StopExecution();
    // The script's own pump of the window messages, once a frame: false,
    // with the machine leaving its run, once the pump answers that the
    // window is closing or a reload is due.
    bool PumpMessagesOnce();
    // Holds the machine before its next instruction, pumping messages until
    // it is released, as the debugger holds it; in debug mode a running
    // machine also switches to polling, so that the debugger can step it.
    void HoldBeforeNextInstruction();
    // In debug mode a running machine switches to polling, so that the
    // debugger can step it.
    void PollWhenDebugging();
    bool ReleaseGlobals();

    // One instruction as the debugger sees it: held while the running flag
    // is clear, the trace callback told afterwards. The trace callback's
    // answer (true without a callback).
    bool Execute();

    // Reports. Those of instructions stop the script; only those of native
    // code may be continued, and skipped from then on at the same place.
    bool ReportNamedError(const char* name, const std::string& text);
    bool ReportError(const std::string& text);
    bool ReportContinuableError(const std::string& text);
    // The report that the main function has returned: it stops the script
    // as the others do, but is no error.
    bool ReportMainEnded();
    bool IsErrorSkipped(const std::string& text) const;
    // An error (a report, a stop chosen on a report or an assertion) has
    // stopped the script in this run; the first such text.
    bool IsStoppedByError() const { return m_stoppedByError; }
    // Why Initialize failed, in a few plain words; empty when it did not.
    const std::string& GetInitFailure() const { return m_initFailure; }
    const std::string& GetStopText() const { return m_stopText; }
    std::vector<std::string> GetCallStackNames() const;
    void WriteMemoryDump();

    // Calls. Argument words come in declaration order (the first argument's
    // first word first), as the caller pushed them.
    bool StartFunctionCall(const SFunction& function, const std::int32_t* words, std::int32_t parentPage);
    bool StartMethodCall(const SFunction& function, std::int32_t thisPage, const std::int32_t* words,
                         std::int32_t parentPage);
    // Native code runs a script function to completion; the result's page,
    // if it holds one, is the caller's to release.
    CHLLArg& RunFunction(CHLLArg& result, std::int32_t id, std::span<const CHLLValue> arguments);
    CHLLArg& RunMethod(CHLLArg& result, std::int32_t function, std::int32_t thisPage,
                       std::span<const CHLLValue> arguments) override;
    CHLLArg& RunSubroutine(CHLLArg& result, const SFunction& function, std::int32_t thisPage,
                           std::span<const CHLLValue> arguments);
    // A callback's way in for sorts and searches: taken only while nothing
    // watches the machine (no debugger, no trace, no profile) and it runs.
    EWordRun RunWords(const SFunction& function, const std::int32_t* words, int count, std::int32_t& result) override;
    // The registry of script functions that native code runs by ID.
    void ClearScriptFunctions() { m_scriptFunctions.clear(); }
    bool RegisterScriptFunction(const std::string& name, std::int32_t returnType,
                                const std::vector<std::int32_t>& argumentTypes);
    bool RunGlobalConstructor();
    bool GetFunctionArgumentTypes(const std::string& name, std::vector<std::int32_t>& types) const;
    const SVariable* GetFunctionArgumentRecord(const std::string& name, int index) const;
    // Counts and times calls while a profile runs.
    CCallProfiler& GetProfiler() { return m_profiler; }
    // How the error report's call-stack list shows a function: methods as
    // Struct::Method, constructors and destructors as Struct::Struct and
    // Struct::~Struct.
    static std::string GetFunctionDisplayName(std::string_view name);

    // The debugger's controls.
    void SetTraceCallback(IVMTraceCallback* callback);
    // Narrows the hook to the instructions at these code offsets, told of
    // before they run, while the machine runs unstepped; the loop then runs
    // instructions back to back between them.
    void TraceOnlyAt(std::span<const int> codeOffsets);
    // The hook is told of every instruction again.
    void TraceEveryInstruction();
    void SetRunning(bool running);
    void SetStepping(bool stepping);
    bool IsRunning() const { return m_running; }

    std::int32_t GetState() const { return m_state; }
    bool IsNestedRun() const { return m_nested; }
    bool IsDebugMode() const;
    std::int32_t GetCodeOffset() const { return static_cast<std::int32_t>(m_ip - m_codeStart); }
    CPageTable& GetPageTable() { return m_pages; }
    // The save folder's compressed images, lent to the code that writes them.
    CMemoryFileCompress& GetMemoryFileCompress() { return m_compress; }
    memory::CFastIntVector& GetOperandStack() { return m_stack; }
    const CIntStack& GetLocalPageStack() const { return m_localStack; }
    const CIntStack& GetStructPageStack() const { return m_structStack; }
    const CIntStack& GetReturnStack() const { return m_returnStack; }
    const CIntStack& GetFrameKindStack() const { return m_kindStack; }
    IErrorMsgBox& GetErrorMsgBox() { return m_errorBox; }
    CResumeManager& GetResumeManager() { return m_resume; }
    // Puts a resume image's state, read and checked in full, in place of
    // the running one.
    void RestoreState(SResumeState& state);

private:
    // Which loop runs instructions, and so when it ends.
    enum class ELoop {
        Run,     // while the state is run
        Nested,  // while the nested-run flag is set and the state is not leave
        ToPump,  // as Run, and not past the script's message pump call
        Single,  // one instruction
    };

    // kTraced: back to back on the traced table, the hook told at its
    // traps, messages pumped every kDispatchesPerPump steps.
    // `entered`: the local page of the call that a run from native code
    // has just entered, the current one, whose variables the loop then
    // takes without looking the page up.
    template <bool kSingle, bool kTraced = false>
    void Interpret(ELoop loop, CFuncPage* entered = nullptr);
    void RunLoop(ELoop loop);
    // A nested run (from native code, or the polling state's) ends with its
    // frames, or at the next instruction once a pump reported that the
    // machine leaves: what the script would run then runs after the
    // engines were finalised.
    bool NestedRunGoesOn() const { return m_nested && m_state != vmstate::Leave; }
    void Poll();
    // Pumps while the debugger holds the machine; false when the pump
    // answered that the machine must leave.
    bool HoldForDebugger();
    // Pumps once; sleeps a little when nothing else is to be done, so that a
    // stopped machine does not spin a core.
    bool PumpMessages(bool idle);
    // PumpMessages between instructions of a traced run; false when the
    // machine must leave, as HoldForDebugger leaves.
    bool PumpBetweenInstructions();
    // The machine leaves its run, nested runs included, at the next
    // instruction.
    void LeaveRun();
    // The trace callback's answer for the instruction just run; holds the
    // machine again when stepping.
    bool AfterInstruction();
    // Whether the hook hears of the instruction at the offset.
    bool Traces(std::int32_t codeOffset) const;
    void UpdateFastPath()
    {
        m_fast = m_running && !m_stepping && !m_trace;
        m_fastTraced = m_running && !m_stepping && m_trace && m_traceNarrowed;
    }

    bool LoadProgram();
    bool SetUpGlobalPage();
    bool CreateGlobalConstructor();
    bool CreateMainFunc();
    bool CheckedJump(std::int32_t address, const char* instruction);

    // The next operand word; the dispatcher has checked that the
    // instruction's operands lie inside the code.
    std::int32_t ReadOperand()
    {
        std::int32_t word;
        std::memcpy(&word, m_ip, sizeof word);
        m_ip += sizeof word;
        return word;
    }
    // The top `count` words (at most kMaxArgumentWords, room the caller
    // gives) in the order they were pushed, taken off the stack.
    bool PopWords(int count, std::int32_t* words, const char* instruction);
    // Instructions that leave the dispatch loop's registers. Each reads its
    // operands at m_ip and works on m_stack; false after a report.
    bool PopWord(std::int32_t& value, const char* instruction);
    bool PushWord(std::int32_t value, const char* instruction);
    bool ReportUnderflow(const char* instruction);
    bool ReportOverflow(const char* instruction);
    bool GrowStack(const char* instruction);
    bool ExecRefFailure(std::int32_t page, std::int32_t index);
    bool ExecRefRefFailure(std::int32_t page, std::int32_t index);
    bool ExecAssignFailure(std::int32_t page, std::int32_t index, std::int32_t value);
    bool ExecRAssignFailure(std::int32_t page, std::int32_t index);
    bool ExecSlotFailure(std::int32_t page, const char* instruction);
    bool ExecPushParentPage();
    // SR_ASSIGN and A_ASSIGN: [target, source] -> [source], the source
    // copied into the target's own page.
    bool ExecStructAssign();
    bool ExecArrayAssign();
    template <class TPage, class Copy>
    bool ExecWholeCopy(const char* instruction, TPage* (CPageTable::*find)(std::int32_t) const, Copy copy,
                       const char* failure);
    bool ExecObjSwap();
    bool ExecSpInc();
    bool ExecPageCopy();
    // The common call and return, made without leaving the dispatch loop:
    // a function or method whose variables all hold plain values and that
    // has no parent page, while no profile runs. Each does what
    // ExecCallFunc or ExecCallMethod (with thisPage, the words left on the
    // stack) or ExecReturn would do, or nothing at all and answers null or
    // -1, leaving it to them. The return also ends a nested run as
    // ExecReturn does.
    // `native`: a run from native code, whose return ends the nested run.
    // `callerPage`: the local page number the return goes back to.
    // `codeSize`: the loaded code's size in bytes, which the loop holds.
    CFuncPage* EnterPlainCall(const SFunction& function, std::int32_t thisPage, const std::int32_t* words,
                              std::int32_t returnAddress, bool native = false);
    std::int32_t LeavePlainCall(bool& nestedRunEnded, std::int32_t& callerPage, std::uint32_t codeSize);
    // A fresh plain call: one the dispatch loop entered with no member call
    // since. Only a member call can touch a frame, a page or an object, so
    // its frame stays a record of the loop's, pushed onto the call stacks
    // (PushFrame) before the next member call, and its return checks
    // nothing the call made. Its pages are looked up once, at the call.
    // Defined with the calls (JaffaVMPlainCalls.h).
    struct SFreshFrame;
    // The struct page a fresh method call may run on: one that exists as
    // a struct and is referenced; null otherwise.
    CStructPage* FreshCallObject(std::int32_t thisPage) const;
    // EnterPlainCall's work without the stacks, the machine's current
    // pages and the object's reference: `frame` is filled in but for the
    // outer object, which the caller knows. The caller has made sure that
    // no profile runs (the loop takes no fresh frames while one does), and
    // found a method's `object` (FreshCallObject; null for a function).
    // `detached`: `frame` still names the local page and number that its
    // last return detached, which the call takes back first.
    CFuncPage* EnterFreshCall(const SFunction& function, std::int32_t thisPage, CStructPage* object,
                              const std::int32_t* words, std::int32_t returnAddress, SFreshFrame& frame,
                              bool detached);
    // The top fresh frame's return to its return address, its page
    // detached (the frame still names it), the machine's current pages
    // left to the caller. False, with nothing done, when ExecReturn must
    // do it.
    bool LeaveFreshCall(const SFreshFrame& frame, std::uint32_t codeSize);
    // Pushes a frame's words onto the call stacks, which have room, and
    // takes the reference a method's frame holds to its object.
    void PushFrame(const SFreshFrame& frame, std::int32_t kind);
    // The dispatch loop's fresh calls since its last member call, which
    // it keeps in memory rather than in its registers (defined with the
    // calls). The two members below run out of the loop, on its cold paths.
    struct SFreshCalls;
    // For the first fresh call after a member call: the frame under the
    // fresh ones (entry 0), the current object's page and the room above
    // them looked up; false when there is no room (a fresh call is then
    // never made).
    bool SeeFreshFrames(SFreshCalls& fresh);
    // Before a member call and the general return, the machine's state as
    // if every fresh call had been made on the stacks: the frames pushed,
    // the top one's local page and the loop's object the current ones, and
    // the detached local pages given back, the last first; `fresh` then
    // holds no frames.
    void SettleFreshFrames(SFreshCalls& fresh);
    // Shared by both returns. Whether a method's frame can let go of its
    // object here (the release cannot run a destructor) and the object
    // current after it exists; `outer`: that object, null when there is
    // none.
    bool CanLeaveObject(std::int32_t object, bool hasOuterObject, std::int32_t outerObject, CStructPage*& outer);
    // The caller's local page by its number at `position` of the local
    // page stack; false when there is none or it names no local page.
    bool FindCallerPage(int position, std::int32_t& callerPage, CFuncPage*& caller);
    // Pops the frame whose checks have passed.
    void PopPlainFrame(std::int32_t object, CStructPage* outerObject, CFuncPage* caller);
    // The frame of a run from native code with its arguments stored: the
    // plain call's way when every argument is a scalar word (false, with
    // nothing done, when it cannot be taken), or the general one (false
    // after a report).
    bool EnterPlainSubroutine(const SFunction& function, std::int32_t thisPage,
                              std::span<const CHLLValue> arguments);
    bool EnterSubroutine(const SFunction& function, std::int32_t thisPage, std::span<const CHLLValue> arguments);
    // Runs the entered function to its return and lets go of the object
    // of a method run.
    void FinishSubroutine(std::int32_t thisPage, CFuncPage* entered = nullptr);
    bool ExecCallFunc();
    bool ExecCallMethod();
    bool ExecReturn();
    bool ExecMark(unsigned opcode);
    bool ExecCallHll(ELoop loop);
    bool ExecResumeCall(std::int32_t function);
    bool ExecResumeSave();
    bool ExecResumeLoad();
    // Native code up the call chain holds pages and frames of the running
    // state, which a resume load must not take away from under it.
    bool RunsUnderNativeCode() const;
    bool CallLibraryEntry(HLLEntryFunc entry, const SLibraryFunction& declared, unsigned function,
                          std::vector<CHLLArg>& arguments);
    bool CallSharedObject(const SLibraryFunction& declared, std::vector<CHLLArg>& arguments);
    // Switches, messages and objects.
    bool ExecSwitch();
    bool ExecStrSwitch();
    bool ExecMsgCall();
    bool ExecAssert();
    bool ExecNew();
    bool ExecAs();
    // Delegates.
    bool ExecDgCallBegin();
    bool ExecDgCall();
    bool ExecDgNew();
    bool ExecDgNewFromMethod();
    bool ExecDgCombine(unsigned opcode);
    bool ExecDgStrToMethod();
    bool ExecDeletePage();
    bool ExecUnknown(int opcode);
    bool ExecFetchFailure(const std::uint8_t* at);

    // Strings.
    bool TakeString(std::string& text, const char* instruction);
    // The target's text followed by the right operand taken last.
    bool AppendTaken(CStringPage& target);
    bool ExecSPush();
    bool ExecSAdd();
    bool ExecSAssign();
    bool ExecSPlusA2();
    bool ExecSCompare(int opcode);
    bool ExecSMod();
    bool ExecCRef();
    bool ExecCAssign();

    CErrorMsgBox m_errorBox{*this};
    IMainSystem* m_mainSystem = nullptr;
    IWinMsg* m_winMsg = nullptr;
    IShutdown* m_shutdown = nullptr;
    IQuillPath* m_quillPath = nullptr;
    IFennIni2* m_fennIni = nullptr;
    IDebugMode* m_debugMode = nullptr;
    ISaveData* m_saveData = nullptr; // the compression service holds its reference
    CMemoryFileCompress m_compress;
    CAinFile m_program;
    CVMGameMsg m_gameMsg{m_program};
    CVMSetTraceCallBack m_traceView{*this};
    CVMDebug m_debugView{*this};
    CVMDebugPage m_pageView{*this};
    CVMDebugAinFile m_ainView{m_program};
    CPageTable m_pages;
    CResumeManager m_resume{m_compress};

    const std::uint8_t* m_ip = nullptr;
    const std::uint8_t* m_codeStart = nullptr;
    const std::uint8_t* m_codeEnd = nullptr;
    // Below this every instruction fits before the code end, so the loop
    // checks the instruction's length only near the end.
    const std::uint8_t* m_safeEnd = nullptr;
    // What the back-to-back loop runs at each code offset.
    CDispatchTable m_dispatchTable;
    // The same with traps where the debugger's hook narrowed itself to.
    CDispatchTable m_tracedTable;

    std::vector<const SFunction*> m_scriptFunctions;
    bool m_nested = false;
    std::int32_t m_state = vmstate::Run;
    bool m_running = true;
    bool m_stepping = false;
    IVMTraceCallback* m_trace = nullptr;
    // No debugger stands in the way: the loop may run instructions back to
    // back.
    bool m_fast = true;
    bool m_traceNarrowed = false;
    // A debugger waits only at some offsets: the loop runs back to back on
    // the traced table.
    bool m_fastTraced = false;
    bool m_pumpReached = false;

    memory::CFastIntVector m_stack;
    CIntStack m_returnStack;
    CIntStack m_localStack;
    CIntStack m_kindStack;
    CIntStack m_structStack;
    CFuncPage* m_localPage = nullptr;
    CStructPage* m_structPage = nullptr;

    // Texts of the string instructions, kept to spare an allocation per
    // instruction; no string instruction runs script code.
    std::string m_leftText;
    std::string m_rightText;

    // The argument lists of the library calls in progress, one per nesting
    // level (a library may run script code that calls libraries again),
    // kept so that a call allocates nothing.
    std::vector<std::unique_ptr<std::vector<CHLLArg>>> m_hllArguments;
    std::size_t m_hllDepth = 0;
    // The argument words of the script function native code runs.
    std::vector<std::int32_t> m_subroutineWords;
    // How a library function's declaration is called, worked out once when
    // the program loads.
    struct SLibraryCall {
        // The library's word entry, bound to this declaration.
        SHLLWordCall wordCall;
        // A one-float "Math" function, run in place on the stack's top word.
        MathFloatFunction floatCall = nullptr;
        std::uint16_t words = 0;
        // No argument takes the call's type parameter: the words and the
        // plain flag hold for every call.
        bool fixed = false;
        // Every argument is one plain word (int, float, bool, enum).
        bool plain = false;
    };
    // By library, then function: library l's `count` calls start at its
    // `first`. Library 0 has no float calls and no word entries: its first
    // functions are the machine's own.
    std::vector<SLibraryCall> m_libraryCalls;
    struct SLibraryCalls {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    std::vector<SLibraryCalls> m_libraryCallRanges;
    // What the dispatch loop's calls index, with the counts, set once the
    // program has loaded (none of it changes afterwards): the loop reads
    // them where it calls rather than working them out each time it is
    // entered, as a callback's run enters it for every call.
    struct SLoopTables {
        const SFunction* functions = nullptr;
        std::uint32_t functionCount = 0;
        const SFunction* delegateTypes = nullptr;
        std::uint32_t delegateTypeCount = 0;
        const SLibraryCall* libraryCalls = nullptr;
        const SLibraryCalls* libraryCallRanges = nullptr;
        std::uint32_t libraryCount = 0;
    };
    SLoopTables m_loopTables;
    void BindLibraryCalls();
    // Null for a library or function number outside the program's.
    const SLibraryCall* FindLibraryCall(std::int32_t library, std::int32_t function) const;
    // A call through the library's word entry; false after a report.
    bool CallWordEntry(const SLibraryCall& call, const SLibraryFunction& declared);
    // The report of a library call whose result could not be pushed.
    bool ReportLibraryCallFailed(const SLibraryFunction& declared);
    bool ReportLibraryCallFailed(std::uint32_t library, std::uint32_t function);

    CCallProfiler m_profiler;

    std::set<std::int32_t> m_skipOffsets;
    std::map<std::int32_t, std::set<std::string>> m_skipTexts;

    // The script stopped on an error: kept for the exit status. Where no
    // window can be closed by anyone (no display), the program is asked to
    // end in order then, once.
    void OnStoppedByError(const std::string& text);
    bool ShowStopReport(const std::string& text, bool error);
    bool m_stoppedByError = false;
    std::string m_stopText;
    std::string m_initFailure;
};

} // namespace tarnvm
