/*
 * Drives the script machine from start to end: loads the code file, builds the tables the
 * interpreter loop reads, runs the script's global constructor, sets up the main function and runs
 * until the state is neither Run nor Polling. Initialize has to succeed before Run or
 * RunUntilMessagePump, since it sets the instruction pointer and pushes main's frame. RunLoop,
 * Poll and Execute hand instructions to Interpret, steered by m_state, m_nested and the running
 * and stepping flags. The page helpers keep the cached local and struct page pointers in step with
 * their stacks.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/host/SaveData.h"
#include "foundation/host/WindowServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Clock.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/MessageFunctions.h"
#include "vm/tarnvm/VMMessages.h"

#include <algorithm>

namespace tarnvm {

namespace {

constexpr int kPollPassesPerPump = 32;
// How long a machine with nothing to run waits after a pump.
constexpr std::uint32_t kIdleSleepMilliseconds = 1;
constexpr const char kBreakFileName[] = "Break.Inf";
constexpr const char kSuspendFileName[] = "SystemSuspend.asd";
constexpr const char kGlobalConstructorSignature[] = "0()";

// T has to be the interface that iid names: the cast from the untyped pointer checks nothing, so a
// mismatched pair would compile and misread the object.
template <class T>
T* Query(IMainSystem* mainSystem, const GUID& iid)
{
    return static_cast<T*>(mainSystem->QueryInterface(iid));
}

} // namespace

CJaffaVM::CJaffaVM(ISaveData* saveData) : m_saveData(saveData), m_compress(saveData)
{
    m_stack.Reserve(kInitialStackCells);
    CPageTable::Publish(&m_pages);
    m_pages.SetMachine(this);
    // A bottom entry meaning "no function page". When the outermost function is popped,
    // RefreshLocalPage finds -1 on top and clears m_localPage instead of looking a page up.
    m_localStack.Push(-1);
}

CJaffaVM::~CJaffaVM()
{
    // Another table may have been published since the constructor ran; that one has to stay.
    if (CPageTable::GetPublished() == &m_pages)
        CPageTable::Publish(nullptr);
}

bool CJaffaVM::Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem)
{
    m_mainSystem = mainSystem;
    if (!mainSystem || !initMainSystem)
        return ReportError(msg::kMainSystemInterface);
    if (!(m_winMsg = Query<IWinMsg>(mainSystem, IID_IWinMsg)) ||
        !(m_shutdown = Query<IShutdown>(mainSystem, IID_IShutdown)) ||
        !(m_quillPath = Query<IQuillPath>(mainSystem, IID_IQuillPath)) ||
        !(m_fennIni = Query<IFennIni2>(mainSystem, IID_IFennIni2)) ||
        !(m_debugMode = Query<IDebugMode>(mainSystem, IID_IDebugMode)))
        return ReportError(msg::kMainSystemInterface);
    if (!m_compress.Initialize())
        return usernotice::Error(msg::kCompressionInit);
    if (!LoadProgram()) {
        // LoadProgram may already have stored a more exact reason, so the general text fills in
        // just when there is none.
        if (m_initFailure.empty())
            m_initFailure = "the script machine could not load the code file";
        return usernotice::Error(msg::kVMInit);
    }
    if (!initMainSystem->AnalyseExternalDefinitions()) {
        m_initFailure = "the engine's libraries could not be set up for the script";
        return false;
    }
    if (m_saveData)
        m_saveData->DeleteSaveFile(kSuspendFileName);
    if (!SetUpGlobalPage() || !RunGlobalConstructor() || !CreateMainFunc()) {
        m_initFailure = "the script's globals or its main function could not be set up";
        return false;
    }

    // The check comes after the global constructor has run and main's frame is in place, so the
    // hold falls on main's first instruction. A folder of that name does not count.
    filesystem::CFilePath breakFile(host::GetStartFolder());
    breakFile.Append(kBreakFileName);
    if (filesystem::GetEntryKind(breakFile.Get()) == filesystem::EEntryKind::File)
        HoldBeforeNextInstruction();
    return true;
}

bool CJaffaVM::LoadProgram()
{
    auto* fennIni = Query<IFennIni>(m_mainSystem, IID_IFennIni);
    if (!fennIni)
        return false;
    const char* codeName = fennIni->GetCodeName();
    std::string fileName = codeName ? codeName : "";
    if (!host::GetStartFolder().empty()) {
        filesystem::CFilePath path(host::GetStartFolder());
        path.Append(fileName);
        fileName = path.Get();
    }
    m_program.SetLibraryBinder(hllbinder::BindHLLLibraries);
    if (!m_program.Load(fileName)) {
        // The load failed either way; whether the file exists decides between "damaged" and
        // "missing".
        m_initFailure = std::string("the code file \"") + (codeName ? codeName : "") + "\" is " +
                        (filesystem::GetEntryKind(fileName) == filesystem::EEntryKind::File ? "damaged" : "missing");
        return usernotice::Error(FormatString(msg::kAinParse, fileName.c_str()));
    }
    if (!RegisterMessageFunctions(*this))
        return false;

    auto* debugFile = Query<IDebugFile>(m_mainSystem, IID_IDebugFile);
    if (!debugFile)
        return false;
    // Debug information is matched by its number of functions: 120 against a code file with 121 is
    // refused. Outside debug mode the counts may differ.
    if (IsDebugMode() && debugFile->GetFunctionCount() != static_cast<int>(m_program.Functions().size())) {
        m_initFailure = "the debug information does not match the code file";
        return false;
    }
    auto* gameVersion = Query<IGameVersion>(m_mainSystem, IID_IGameVersion);
    if (!gameVersion)
        return false;
    gameVersion->Set(m_program.GameVersion());
    m_profiler.Prepare(m_program);
    BindLibraryCalls();

    const auto code = m_program.Code();
    m_codeStart = code.empty() ? nullptr : code.data();
    m_codeEnd = m_codeStart + code.size();
    constexpr auto kLongest = static_cast<std::size_t>(kOpcodeBytes + kOperandBytes * kMaxOperands);
    // The longest instruction takes 2 + 4 x 3 = 14 bytes. With 100 bytes of code the safe end is
    // offset 86, and an instruction starting there or earlier lies wholly inside the buffer. Code
    // of 14 bytes or less has its safe end at the start.
    m_safeEnd = code.size() > kLongest ? m_codeEnd - kLongest : m_codeStart;
    m_dispatchTable.Build(code);
    // These are bare pointers into the program and the library call tables. BindLibraryCalls has
    // to run first, as it reallocates those tables, and resizing them later would leave the
    // pointers dangling.
    m_loopTables = {m_program.Functions().data(),
                    static_cast<std::uint32_t>(m_program.Functions().size()),
                    m_program.Delegates().data(),
                    static_cast<std::uint32_t>(m_program.Delegates().size()),
                    m_libraryCalls.data(),
                    m_libraryCallRanges.data(),
                    static_cast<std::uint32_t>(m_libraryCallRanges.size())};
    m_ip = m_codeStart;
    m_nested = true;
    return true;
}

// Flattens the functions of the libraries into one array, with a range per library. Libraries of
// 3, 0 and 2 functions get the first positions 0, 3 and 3, and five entries in total. The second
// pass works out how each function can be called, so the interpreter need not walk the declared
// types at run time.
void CJaffaVM::BindLibraryCalls()
{
    const std::vector<SLibrary>& libraries = m_program.Libraries();
    m_libraryCallRanges.assign(libraries.size(), {});
    std::size_t total = 0;
    for (std::size_t library = 0; library < libraries.size(); ++library) {
        m_libraryCallRanges[library] = {static_cast<std::uint32_t>(total),
                                        static_cast<std::uint32_t>(libraries[library].functions.size())};
        total += libraries[library].functions.size();
    }
    m_libraryCalls.assign(total, {});
    for (std::size_t library = 0; library < libraries.size(); ++library) {
        const SLibrary& bound = libraries[library];
        SLibraryCall* const calls = m_libraryCalls.data() + m_libraryCallRanges[library].first;
        for (std::size_t function = 0; function < bound.functions.size(); ++function) {
            const SLibraryFunction& declared = bound.functions[function];
            SLibraryCall& call = calls[function];
            unsigned words = 0;
            call.fixed = true;
            call.plain = true;
            for (const std::int32_t type : declared.argumentTypes) {
                // A type parameter has no width known here, so one such argument rules out a fixed
                // word count for the whole call.
                call.fixed = call.fixed && type != typecode::TypeParam && type != typecode::RefTypeParam;
                call.plain = call.plain && hlltype::IsScalar(type);
                words += hlltype::StackWords(type);
            }
            call.plain = call.plain && call.fixed;
            // Resetting to the default entry also drops the flags set above, so a function with
            // too many words keeps no half-filled description.
            if (!call.fixed || words > kMaxArgumentWords) {
                call = SLibraryCall{};
                continue;
            }
            call.words = static_cast<std::uint16_t>(words);
            // Library 0 keeps its word count and flags but gets no direct entry points.
            if (library == 0)
                continue;
            // The direct float call fits math functions that take exactly one float; another
            // argument list keeps floatCall unset.
            if (bound.entry == MathDispatch && declared.argumentTypes == std::vector<std::int32_t>{typecode::Float})
                call.floatCall = GetMathFloatFunction(static_cast<unsigned>(function));
            // The word entry needs scalars throughout: a single argument that is not scalar, or a
            // return type that is neither a scalar nor a Slot, leaves wordCall unset.
            if (call.plain && (declared.returnType == typecode::Slot || hlltype::IsScalar(declared.returnType)))
                call.wordCall = hllbinder::FindHLLWordEntry(bound.entry, function, declared);
        }
    }
}

// Both numbers are compared as unsigned, so -1 becomes 4294967295 and fails the same test as a
// number that is too large. With a range starting at 3 and holding 2 functions, function 1 is
// entry 4 and function 2 gives null.
const CJaffaVM::SLibraryCall* CJaffaVM::FindLibraryCall(std::int32_t library, std::int32_t function) const
{
    if (static_cast<std::uint32_t>(library) >= m_libraryCallRanges.size())
        return nullptr;
    const SLibraryCalls& range = m_libraryCallRanges[static_cast<std::size_t>(library)];
    return static_cast<std::uint32_t>(function) < range.count ? &m_libraryCalls[range.first + function] : nullptr;
}

bool CJaffaVM::SetUpGlobalPage()
{
    const std::int32_t page = m_pages.NewGlobalPage();
    CGlobalPage* globals = m_pages.GetGlobalPage(page);
    if (!globals || !globals->Init(&m_program.Globals()))
        return false;
    // A global's constructor may have let go of the page it was put in.
    if (m_pages.GetGlobalPage(page) != globals)
        return false;
    // Lies beneath the Entry kinds that the global constructor and main push later.
    m_kindStack.Push(framekind::Bottom);
    return true;
}

bool CJaffaVM::CreateGlobalConstructor()
{
    std::int32_t number = -1;
    if (!m_program.FindFunctionBySignature(kGlobalConstructorSignature, number))
        return false;
    const SFunction* function = m_program.GetFunction(number);
    if (!function)
        return ReportError(FormatString(msg::kNoSuchFunctionNumber, number));
    const std::int32_t page = m_pages.NewFuncPage(function);
    if (page < 0)
        return ReportNamedError("CreateGlobalConstructor", msg::kFuncPageFailed);
    if (!PushLocalPage(page))
        return false;
    // The return address is a marker instead of a code offset: returning from the constructor ends
    // the nested run, as there is no caller to go back to.
    EnterFunction(framekind::Entry, returnaddress::EndOfNestedRun, function->address);
    return true;
}

bool CJaffaVM::RunGlobalConstructor()
{
    std::int32_t number = -1;
    // A program without this function has nothing to construct, which counts as success.
    if (!m_program.FindFunctionBySignature(kGlobalConstructorSignature, number))
        return true;
    if (!CreateGlobalConstructor())
        return false;
    RunLoop(ELoop::Nested);
    // Raised again whatever the nested run left behind, so main starts with the flag as
    // LoadProgram set it.
    m_nested = true;
    return true;
}

bool CJaffaVM::CreateMainFunc()
{
    const std::int32_t number = m_program.MainFunction();
    const SFunction* function = m_program.GetFunction(number);
    if (!function)
        return ReportError(FormatString(msg::kMainFuncMissing, number));
    const std::int32_t page = m_pages.NewFuncPage(function);
    if (page < 0)
        return ReportError(msg::kMainFuncPageFailed);
    if (!PushLocalPage(page))
        return false;
    // Nothing calls the main function, so arguments it declares get no words.
    const unsigned drop = std::min(m_stack.Count(), static_cast<unsigned>(std::max(function->argumentCount, 0)));
    // The drop is limited to what the stack holds: if main declares 2 arguments and 1 word is
    // there, 1 is removed. A negative argument count drops nothing.
    m_stack.Resize(m_stack.Count() - drop);
    // Together with the local page pushed above, these make up main's frame. The EndOfMain marker
    // takes the place of a caller's offset.
    m_kindStack.Push(framekind::Entry);
    m_returnStack.Push(returnaddress::EndOfMain);
    m_ip = m_codeStart + function->address;
    return true;
}

// Switches between running and polling as m_state changes; a state other than these two ends the
// run. The answer is true however the run ended.
bool CJaffaVM::Run()
{
    for (;;) {
        switch (m_state) {
        case vmstate::Run:
            RunLoop(ELoop::Run);
            break;
        case vmstate::Polling:
            Poll();
            break;
        default:
            m_nested = false;
            return true;
        }
    }
}

bool CJaffaVM::RunUntilMessagePump()
{
    // Cleared before the loop so that an old flag cannot end the run at once, and again
    // afterwards, because RunLoop returns after a single pass while the flag is up.
    m_pumpReached = false;
    while (m_state == vmstate::Run && !m_pumpReached)
        RunLoop(ELoop::ToPump);
    m_pumpReached = false;
    return true;
}

void CJaffaVM::RunLoop(ELoop loop)
{
    // The way of interpreting is chosen anew on each round, since a trace hook, a hold or stepping
    // can change the fast flags while Interpret runs. If HoldForDebugger fails, LeaveRun has
    // already changed the state and the nested flag, so this condition ends the loop.
    while (loop == ELoop::Nested ? NestedRunGoesOn() : m_state == vmstate::Run) {
        if (m_fast) {
            Interpret<false>(loop);
        } else if (m_fastTraced) {
            Interpret<false, true>(loop);
        } else if (HoldForDebugger()) {
            Interpret<true>(loop);
            if (!m_pumpReached)
                AfterInstruction();
        }
        if (m_pumpReached)
            return;
    }
}

void CJaffaVM::Poll()
{
    int passes = 0;
    while (m_state == vmstate::Polling) {
        // Messages are pumped on every 32nd pass. With no nested run the pump also sleeps 1 ms,
        // which keeps an idle machine from spinning; a nested run is not slowed down that way.
        if (++passes >= kPollPassesPerPump) {
            passes = 0;
            if (!PumpMessages(!m_nested))
                m_state = vmstate::Leave;
        }
        if (NestedRunGoesOn()) {
            if (m_fastTraced)
                Interpret<false, true>(ELoop::Nested);
            else
                Execute();
        }
    }
}

// Runs a single instruction. False means that the machine was told to leave while held, or that
// the trace hook answered false.
bool CJaffaVM::Execute()
{
    if (!HoldForDebugger())
        return false;
    Interpret<true>(ELoop::Single);
    return AfterInstruction();
}

// Waits, pumping messages with a short sleep, until something handled by the pump sets m_running
// again. Without the pump a held machine could not be released.
bool CJaffaVM::HoldForDebugger()
{
    while (!m_running) {
        if (!PumpMessages(true)) {
            // A nested run would otherwise come straight back here.
            LeaveRun();
            return false;
        }
    }
    return true;
}

bool CJaffaVM::PumpMessagesOnce()
{
    if (PumpMessages(false))
        return true;
    // The nested flag stays as it is here, unlike in PumpBetweenInstructions, which clears it
    // through LeaveRun.
    m_state = vmstate::Leave;
    return false;
}

void CJaffaVM::HoldBeforeNextInstruction()
{
    SetRunning(false);
    PollWhenDebugging();
}

void CJaffaVM::PollWhenDebugging()
{
    // Only Run is turned into Polling, so a machine already told to leave is not brought back.
    if (IsDebugMode() && m_state == vmstate::Run)
        m_state = vmstate::Polling;
}

bool CJaffaVM::PumpMessages(bool idle)
{
    // A missing window interface counts as a failed pump, which callers answer by leaving the run.
    if (!m_winMsg || !m_winMsg->PumpMessages())
        return false;
    if (idle)
        platform::SleepMilliseconds(kIdleSleepMilliseconds);
    return true;
}

bool CJaffaVM::PumpBetweenInstructions()
{
    if (PumpMessages(false))
        return true;
    LeaveRun();
    return false;
}

void CJaffaVM::LeaveRun()
{
    m_state = vmstate::Leave;
    m_nested = false;
}

bool CJaffaVM::AfterInstruction()
{
    // The offset is read after the instruction has run, so the hook is given the place where
    // execution goes on.
    const bool answer = m_trace && Traces(GetCodeOffset()) ? m_trace->OnStep(GetCodeOffset()) : true;
    // Stepping lets one instruction through and then holds again: the next HoldForDebugger waits
    // until the machine is set running.
    if (m_stepping)
        SetRunning(false);
    return answer;
}

void CJaffaVM::SetTraceCallback(IVMTraceCallback* callback)
{
    m_trace = callback;
    // A new hook hears of everything until it narrows itself.
    m_traceNarrowed = false;
    UpdateFastPath();
}

void CJaffaVM::TraceOnlyAt(std::span<const int> codeOffsets)
{
    // The table is built before the flag goes up, because Traces consults it as soon as the hook
    // counts as narrowed.
    m_tracedTable.Trace(m_dispatchTable, m_program.Code(), codeOffsets);
    m_traceNarrowed = true;
    UpdateFastPath();
}

bool CJaffaVM::Traces(std::int32_t codeOffset) const
{
    // Also between single instructions the narrowed hook hears of its
    // offsets only.
    return !m_traceNarrowed || (static_cast<std::uint32_t>(codeOffset) < m_tracedTable.Count() &&
                                m_tracedTable.Entries()[codeOffset] == CDispatchTable::kTrap);
}

void CJaffaVM::TraceEveryInstruction()
{
    m_traceNarrowed = false;
    UpdateFastPath();
}

void CJaffaVM::SetRunning(bool running)
{
    m_running = running;
    UpdateFastPath();
}

void CJaffaVM::SetStepping(bool stepping)
{
    m_stepping = stepping;
    UpdateFastPath();
}

bool CJaffaVM::IsDebugMode() const
{
    return m_debugMode && m_debugMode->IsDebugMode();
}

void* CJaffaVM::QueryInterface(const GUID& iid)
{
    if (IsSameGUID(iid, IID_IVMGlobal))
        return static_cast<IVMGlobal*>(m_pages.GetGlobalPage(m_pages.GetGlobalPageNumber()));
    if (IsSameGUID(iid, IID_IErrorMsgBox))
        return static_cast<IErrorMsgBox*>(&m_errorBox);
    if (IsSameGUID(iid, IID_IVMGameMsg))
        return static_cast<IVMGameMsg*>(&m_gameMsg);
    if (IsSameGUID(iid, IID_IVMSetTraceCallback))
        return static_cast<IVMSetTraceCallback*>(&m_traceView);
    // The interfaces above are answered in any mode, those below in debug mode alone.
    if (!IsDebugMode())
        return nullptr;
    if (IsSameGUID(iid, IID_IVMDebug))
        return static_cast<IVMDebug*>(&m_debugView);
    // The three ids share one view. The casts in this method select the wanted base before the
    // pointer turns into void*, as the address of the whole object may differ from that of its
    // base.
    if (IsSameGUID(iid, IID_IVMDebugPage) || IsSameGUID(iid, IID_IVMDebugPage2) || IsSameGUID(iid, IID_IVMDebugPage3))
        return static_cast<IVMDebugPage*>(&m_pageView);
    if (IsSameGUID(iid, IID_IVMDebugAinFile))
        return static_cast<IVMDebugAinFile*>(&m_ainView);
    return nullptr;
}

std::int32_t CJaffaVM::GetCurrentLocalPage() const
{
    return m_localStack.IsEmpty() ? -1 : m_localStack.Top();
}

// Tells failure from a result without a page: a result type of -1 returns false, while a plain
// value such as an int returns true with returnedPage still -1.
bool CJaffaVM::RunMethod(std::int32_t function, std::int32_t thisPage, std::int32_t& returnedPage)
{
    returnedPage = -1;
    CHLLArg result;
    RunMethod(result, function, thisPage, {});
    if (result.type == -1)
        return false;
    if (slottype::HoldsPage(result.type))
        returnedPage = result.page;
    return true;
}

bool CJaffaVM::PushLocalPage(std::int32_t page)
{
    return PushLocalPage(page, m_pages.GetFuncPage(page));
}

bool CJaffaVM::PushLocalPage(std::int32_t page, CFuncPage* local)
{
    // Checked before a reference is taken, so a refused push leaves the parent page's count
    // unchanged and the Push below needs no check.
    if (m_localStack.IsFull())
        return ReportError(msg::kCallDepth);
    if (!local)
        return false;
    // The running function keeps its parent page alive; PopLocalPage gives this reference back.
    if (local->GetParentPage() != -1)
        m_pages.AddRef(local->GetParentPage());
    m_localStack.Push(page);
    m_localPage = local;
    return true;
}

bool CJaffaVM::PopLocalPage()
{
    if (m_localStack.IsEmpty())
        return false;
    const std::int32_t page = m_localStack.Top();
    m_localStack.Pop();
    // The caller's page becomes current before the old one is released, so m_localPage does not
    // point at a freed page. With -1, 7, 9 on the stack, popping 9 makes 7 current, and popping 7
    // then clears the pointer.
    if (!RefreshLocalPage())
        return false;
    CFuncPage* local = m_pages.GetFuncPage(page);
    if (!local)
        return false;
    // The parent's number is read from the page, so this has to come before the page itself is
    // released.
    if (local->GetParentPage() != -1)
        m_pages.Release(local->GetParentPage());
    return m_pages.Release(page);
}

bool CJaffaVM::PushStructPage(std::int32_t page)
{
    if (!m_structStack.Push(page))
        return ReportError(msg::kCallDepth);
    CStructPage* object = m_pages.GetStructPage(page);
    if (!object)
        return ReportError(FormatString(msg::kStructPageFetch, page));
    m_structPage = object;
    // The stack entry holds its own reference, so the object outlasts the caller's reference while
    // its method runs.
    m_pages.AddRef(page);
    return true;
}

bool CJaffaVM::RefreshLocalPage()
{
    const std::int32_t top = GetCurrentLocalPage();
    if (top == -1) {
        m_localPage = nullptr;
        return true;
    }
    m_localPage = m_pages.GetFuncPage(top);
    if (!m_localPage)
        return ReportError(FormatString(msg::kLocalPageFetch, top));
    return true;
}

bool CJaffaVM::RefreshStructPage()
{
    // This stack has no -1 at the bottom, so being empty is what stands for "no object".
    if (m_structStack.IsEmpty()) {
        m_structPage = nullptr;
        return true;
    }
    m_structPage = m_pages.GetStructPage(m_structStack.Top());
    if (!m_structPage)
        return ReportError(FormatString(msg::kStructPageFetch, m_structStack.Top()));
    return true;
}

// Clears the nested flag and parks a running machine in Polling; a state of Leave is kept.
void CJaffaVM::StopExecution()
{
    m_nested = false;
    if (m_state == vmstate::Run)
        m_state = vmstate::Polling;
}

bool CJaffaVM::ReleaseGlobals()
{
    const std::int32_t number = m_pages.GetGlobalPageNumber();
    // The number is -1 once the globals are gone, so a second call succeeds without releasing
    // anything twice.
    if (number == -1)
        return true;
    CGlobalPage* globals = m_pages.GetGlobalPage(number);
    if (!globals || !globals->GetVariables())
        return false;
    if (!ReleaseVarPages(*globals->GetVariables(), *globals, m_pages))
        return false;
    // Withdrawn last: if releasing the variables fails, the page stays registered.
    m_pages.SetGlobalPageNumber(-1);
    return true;
}

} // namespace tarnvm
