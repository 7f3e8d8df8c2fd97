/*
 * Carries script calls from entry to return, whether an instruction or native code starts them. A
 * call gets a local page for its variables and entries on the kind, return and local page stacks,
 * and a method one on the struct page stack too; EnterPlainCall is tried first, and the general
 * path does the work when it declines. Instructions just move m_ip and let the dispatch loop go
 * on, while native callers run a nested loop until their frame returns and then take the result
 * off the operand stack. The return address comes from m_ip, so it must be read before m_ip moves
 * to the callee. The rest registers functions for native code, describes their arguments and
 * formats names for display.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "platform/ShiftJIS.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/Instructions.h"
#include "vm/tarnvm/JaffaVMPlainCalls.h"
#include "vm/tarnvm/VMMessages.h"

#include <algorithm>
#include <array>

namespace tarnvm {

namespace {

// Each argument's variable record and the slot it starts at; a two-slot
// reference passes its hidden second record along.
template <class Visit>
void WalkArguments(const SFunction& function, Visit&& visit)
{
    // argumentCount counts slots, not declared arguments; a negative one is treated as none, as
    // the cast would otherwise make it huge.
    const auto count = static_cast<std::size_t>(std::max(function.argumentCount, 0));
    std::size_t slot = 0;
    int argument = 0;
    while (slot < count && slot < function.variables.size()) {
        const SVariable& variable = function.variables[slot];
        if (!visit(argument++, variable))
            return;
        // The visitor's index counts arguments while the slot skips hidden records: for an int, a
        // two-slot reference and another int (four slots), it sees arguments 0, 1 and 2 at slots
        // 0, 1 and 3.
        slot += slottype::IsTwoSlotReference(variable.type.GetTypeCode()) ? 2 : 1;
    }
}

// Also answers for a failed lookup: a null function has no records. Callers check this before they
// index variables by argument slot.
bool HasArgumentRecords(const SFunction* function)
{
    return function && function->variables.size() >= static_cast<std::size_t>(std::max(function->argumentCount, 0));
}

} // namespace

bool CJaffaVM::StartFunctionCall(const SFunction& function, const std::int32_t* words, std::int32_t parentPage)
{
    // -1 stands for no object. A null answer means that nothing was done, so the same words can go
    // through the general path below.
    if (EnterPlainCall(function, -1, words, GetCodeOffset())) {
        m_ip = m_codeStart + function.address;
        return true;
    }
    const std::int32_t page = m_pages.NewFuncPage(&function);
    CFuncPage* local = m_pages.GetFuncPage(page);
    if (!local)
        return false;
    if (function.hasParentPage)
        local->SetParentPage(parentPage);
    // Until the push succeeds the new page belongs to this call alone, so a failed push must
    // release it here. Later failures leave it to the local page stack.
    if (!PushLocalPage(page, local)) {
        m_pages.Release(page);
        return false;
    }
    if (function.argumentCount > 0 && !local->StoreArguments(words, function.argumentCount))
        return false;
    // The operands have been read by now, so the current offset is that of the instruction after
    // the call, where RETURN resumes.
    EnterFunction(framekind::Function, GetCodeOffset(), function.address);
    if (m_profiler.IsOn())
        m_profiler.StartFunction(function.number);
    return true;
}

bool CJaffaVM::StartMethodCall(const SFunction& function, std::int32_t thisPage, const std::int32_t* words,
                               std::int32_t parentPage)
{
    // EnterPlainCall reads -1 as "a function without an object", so a method call with that page
    // must not take this path.
    if (thisPage != -1 && EnterPlainCall(function, thisPage, words, GetCodeOffset())) {
        m_ip = m_codeStart + function.address;
        return true;
    }
    const std::int32_t page = m_pages.NewFuncPage(&function);
    CFuncPage* local = m_pages.GetFuncPage(page);
    if (!local)
        return false;
    local->SetThisPage(thisPage);
    if (function.hasParentPage)
        local->SetParentPage(parentPage);
    if (!PushLocalPage(page, local)) {
        m_pages.Release(page);
        return false;
    }
    // From here the object is the current struct page as well as the local page's this page.
    // ExecReturn undoes this push for frames of kind Method, so the kind entered below has to
    // match.
    if (!PushStructPage(thisPage))
        return false;
    if (function.argumentCount > 0 && !local->StoreArguments(words, function.argumentCount))
        return false;
    EnterFunction(framekind::Method, GetCodeOffset(), function.address);
    if (m_profiler.IsOn())
        m_profiler.StartFunction(function.number);
    return true;
}

bool CJaffaVM::PopWords(int count, std::int32_t* words, const char* instruction)
{
    // The count is tested for its sign before it is cast, and against the size of the caller's
    // array before anything is copied. A count out of range is reported as an underflow too.
    if (count < 0 || count > kMaxArgumentWords || m_stack.Count() < static_cast<unsigned>(count))
        return ReportUnderflow(instruction);
    // With 7, 8, 9 on the stack and a count of 2, first is 1: words becomes 8, 9 and the stack
    // keeps 7. Nothing is popped unless all the words are there.
    const unsigned first = m_stack.Count() - static_cast<unsigned>(count);
    for (int i = 0; i < count; ++i)
        words[i] = m_stack[first + static_cast<unsigned>(i)];
    m_stack.Resize(first);
    return true;
}

bool CJaffaVM::ExecCallFunc()
{
    const std::int32_t number = ReadOperand();
    const SFunction* function = m_program.GetFunction(number);
    if (!function)
        return ReportError(FormatString(msg::kCallFuncMissing, number));
    ArgumentWords words;
    if (!PopWords(function->argumentCount, words.data(), "CALLFUNC"))
        return false;
    // The caller's local page goes along as the parent page; only a function with hasParentPage
    // stores it.
    if (!StartFunctionCall(*function, words.data(), GetCurrentLocalPage()))
        return ReportNamedError("CALLFUNC", msg::kCallFuncFailed);
    return true;
}

// The stack holds the object's page, then the function number, then the arguments, the last on
// top. For two arguments it is [this, number, a, b], so the words must come off first, then the
// number, then the object.
bool CJaffaVM::ExecCallMethod()
{
    const std::int32_t count = ReadOperand();
    if (count < 0 || count > kMaxArgumentWords)
        return ReportNamedError("CALLMETHOD", FormatString(msg::kTooManyArguments, count));
    ArgumentWords words;
    if (!PopWords(count, words.data(), "CALLMETHOD"))
        return false;

    std::int32_t number = -1;
    if (!PopWord(number, "CALLMETHOD"))
        return false;
    const SFunction* function = m_program.GetFunction(number);
    if (!function)
        return ReportNamedError("CALLMETHOD", FormatString(msg::kCallMethodMissing, number));
    // The callee's page takes exactly its argument count of words.
    if (function->argumentCount != count)
        return ReportNamedError("CALLMETHOD", FormatString(msg::kArgumentCountMismatch, count, function->argumentCount));
    std::int32_t thisPage = -1;
    if (!PopWord(thisPage, "CALLMETHOD"))
        return false;
    if (thisPage == -1)
        return ReportNamedError("CALLMETHOD", msg::kNullObject);
    if (!StartMethodCall(*function, thisPage, words.data(), GetCurrentLocalPage()))
        return ReportNamedError("CALLMETHOD", msg::kCallMethodFailed);
    return true;
}

bool CJaffaVM::ExecReturn()
{
    if (m_kindStack.IsEmpty())
        return ReportError(msg::kReturnNoFrame);
    const std::int32_t kind = m_kindStack.Top();
    if (kind == framekind::Bottom)
        return true;
    // Only a frame of kind Method lets go of its object here; for a method run from native code
    // FinishSubroutine does it. The release can run a destructor, so the object and this frame's
    // other entries stay on their stacks until it is over.
    if (kind == framekind::Method && !m_structStack.IsEmpty() && m_pages.Release(m_structStack.Top())) {
        m_structStack.Pop();
        RefreshStructPage();
    }
    m_kindStack.Pop();
    // The profiler needs the returning function, which is known only through the current local
    // page, so this comes before that page is popped.
    if (m_profiler.IsOn() && m_localPage && m_localPage->GetFunction())
        m_profiler.StopFunction(m_localPage->GetFunction()->number);
    if (!PopLocalPage())
        return ReportNamedError("RETURN", msg::kReturnPopPage);
    // Checked for every kind of return, the main function's included: a local page must remain
    // beneath the one just popped.
    if (m_localStack.IsEmpty())
        return ReportError(msg::kReturnNoLocalPage);
    if (m_returnStack.IsEmpty())
        return ReportError(msg::kReturnNoAddress);
    const std::int32_t address = m_returnStack.Top();
    m_returnStack.Pop();

    // The negative markers are handled before CheckedJump, as they are no code offsets. Here m_ip
    // stays where it is, and the cleared flag ends the nested loop.
    if (address == returnaddress::EndOfNestedRun) {
        m_nested = false;
        return true;
    }
    if (address == returnaddress::EndOfMain) {
        // Drops the top word, if there is one, that the main function leaves behind, before the
        // globals go and the end is reported.
        if (m_stack.Count() > 0)
            m_stack.PopBack();
        ReleaseGlobals();
        return ReportMainEnded();
    }
    if (!CheckedJump(address, "RETURN"))
        return false;
    // A native frame holds the offset at which its run interrupted the script. The jump puts m_ip
    // back there first, then the cleared flag stops the nested loop before the interrupted code
    // goes on.
    if (kind == framekind::Native)
        m_nested = false;
    return true;
}

bool CJaffaVM::SeeFreshFrames(SFreshCalls& fresh)
{
    fresh.seen = true;
    const int objects = m_structStack.Count();
    fresh.objectPage = objects > 0 ? m_pages.GetStructPage(m_structStack.Top()) : nullptr;
    // Entry 0 is the frame that fresh calls return to, so its local page must resolve. If there is
    // a current object, its page must resolve too; a running profile rules fresh calls out, as
    // they are not reported to it.
    const bool returnable = FindCallerPage(m_localStack.Count() - 1, fresh.frames[0].page, fresh.frames[0].local) &&
                            (objects == 0 || fresh.objectPage) && !m_profiler.IsOn();
    // Each fresh frame may later need one entry on each of the four stacks, so the fullest one
    // sets the limit. With counts of 10, 10, 10 and 4 the room is the capacity less 10, then
    // capped by kFrames.
    const int room = CIntStack::kCapacity -
                     std::max({m_localStack.Count(), m_kindStack.Count(), m_returnStack.Count(), objects});
    fresh.end = fresh.frames + (returnable ? std::min(SFreshCalls::kFrames, room) : 0);
    return fresh.end != fresh.frames;
}

void CJaffaVM::SettleFreshFrames(SFreshCalls& fresh)
{
    // Entry 0 is on the stacks already, so pushing starts at 1 and goes from the oldest call to
    // the newest, the order in which returns expect them.
    for (const SFreshFrame* frame = fresh.frames + 1; frame <= fresh.top; ++frame)
        PushFrame(*frame, frame->object ? framekind::Method : framekind::Function);
    m_localPage = fresh.top->local;
    m_structPage = fresh.objectPage;
    // Entries above top have returned, but their pages are still detached. With top at entry 1 and
    // detachedEnd at entry 3, frame 1 is pushed above, then the pages of 3 and 2 are given back.
    // detachedEnd must never lie below top, or this loop would not end.
    for (const SFreshFrame* frame = fresh.detachedEnd; frame != fresh.top; --frame)
        m_pages.KeepDetachedLocal(*frame->local, frame->page);
    fresh.top = fresh.detachedEnd = fresh.frames;
}

// Marks separate functions in the code, so reaching one means that execution ran off its path, and
// every branch reports. The end-of-code mark is answered before an operand is read.
bool CJaffaVM::ExecMark(unsigned opcode)
{
    if (opcode == CODE_END_MARK)
        return ReportError(msg::kCodeEnd);
    const std::int32_t number = ReadOperand();
    const SFunction* function = m_program.GetFunction(number);
    if (opcode == FUNC_MARK) {
        return ReportError(function ? FormatString(msg::kIntoNamedFunction, function->name.c_str())
                                    : std::string(msg::kIntoFunction));
    }
    const std::string name = function ? function->name : std::to_string(number);
    return ReportError(FormatString(msg::kFunctionEnd, name.c_str()));
}

CHLLArg& CJaffaVM::RunSubroutine(CHLLArg& result, const SFunction& function, std::int32_t thisPage,
                                 std::span<const CHLLValue> arguments)
{
    // Cleared first, so that a run which cannot be entered hands back an empty result instead of
    // the caller's old one.
    result = CHLLArg();
    if (!EnterPlainSubroutine(function, thisPage, arguments) && !EnterSubroutine(function, thisPage, arguments))
        return result;
    FinishSubroutine(thisPage);
    result.PopFromStack(function.returnType.GetTypeCode(), m_stack);
    // The type -1 says that no result of the declared type could be taken from the stack; the
    // caller then gets an empty result after the report.
    if (result.type == -1) {
        result = CHLLArg();
        ReportNamedError("RunSubroutine", msg::kRunResult + function.name);
    }
    return result;
}

void CJaffaVM::FinishSubroutine(std::int32_t thisPage, CFuncPage* entered)
{
    // RunLoop's first pass, made here: a callback mostly returns within it.
    if (m_nested && m_fast) {
        Interpret<false>(ELoop::Nested, entered);
        // A flag still set means that the function has not returned yet. RunLoop then goes on from
        // the machine's current state, without the page passed in `entered`.
        if (m_nested && !m_pumpReached)
            RunLoop(ELoop::Nested);
    } else {
        RunLoop(ELoop::Nested);
    }
    // The return that ends this run cleared the flag. An enclosing nested run tests the same flag,
    // so without this it would stop before its own frames had returned.
    m_nested = true;
    // ExecReturn leaves the object of a native frame on the struct page stack, so a method run's
    // object is released here, and the page beneath becomes current again.
    if (thisPage >= 0 && !m_structStack.IsEmpty() && m_pages.Release(m_structStack.Top())) {
        m_structStack.Pop();
        RefreshStructPage();
    }
}

// Refused is answered before anything has changed, so the caller can still take the general way;
// Failed comes after the function has run. Surplus words are allowed: with count 3 and a function
// of two arguments, the first two are used.
EWordRun CJaffaVM::RunWords(const SFunction& function, const std::int32_t* words, int count, std::int32_t& result)
{
    // The words are what EnterPlainSubroutine would take from scalar
    // values, and a scalar result is the one word PopFromStack would take:
    // the run is the general one without its values.
    if (!m_fast || !m_nested || m_state != vmstate::Run || function.argumentCount > count ||
        !hlltype::IsScalar(function.returnType.GetTypeCode()))
        return EWordRun::Refused;
    CFuncPage* const local = EnterPlainCall(function, -1, words, GetCodeOffset(), true);
    if (!local)
        return EWordRun::Refused;
    m_ip = m_codeStart + function.address;
    FinishSubroutine(-1, local);
    if (m_stack.Count() == 0) {
        ReportNamedError("RunSubroutine", msg::kRunResult + function.name);
        return EWordRun::Failed;
    }
    result = m_stack.Back();
    m_stack.PopBack();
    return EWordRun::Answered;
}

bool CJaffaVM::EnterPlainSubroutine(const SFunction& function, std::int32_t thisPage,
                                    std::span<const CHLLValue> arguments)
{
    // A plain function's arguments are one slot each, so scalar values give
    // exactly the words the general way would store.
    constexpr int kMaxWords = 8;
    const int count = function.argumentCount;
    // A negative count turns huge in the cast and is refused as well. Too few values are also left
    // to EnterSubroutine, which reports them.
    if (!function.plainCall || count > kMaxWords || arguments.size() < static_cast<std::size_t>(count))
        return false;
    std::array<std::int32_t, kMaxWords> words;
    for (int i = 0; i < count; ++i) {
        const CHLLValue& argument = arguments[static_cast<std::size_t>(i)];
        if (!hlltype::IsScalar(argument.type))
            return false;
        words[static_cast<std::size_t>(i)] = argument.value;
    }
    // Any negative page becomes -1, the one value that EnterPlainCall takes as "no object". The
    // current offset is passed before m_ip moves, so the return finds its way back to the
    // interrupted code.
    if (!EnterPlainCall(function, thisPage >= 0 ? thisPage : -1, words.data(), GetCodeOffset(), true))
        return false;
    m_ip = m_codeStart + function.address;
    return true;
}

bool CJaffaVM::EnterSubroutine(const SFunction& function, std::int32_t thisPage,
                               std::span<const CHLLValue> arguments)
{
    const std::string& name = function.name;
    const std::int32_t page = m_pages.NewFuncPage(&function);
    CFuncPage* local = page < 0 ? nullptr : m_pages.GetFuncPage(page);
    if (!local)
        return ReportNamedError("RunSubroutine", (thisPage < 0 ? msg::kRunFuncPage : msg::kRunMethodPage) + name);
    if (thisPage >= 0)
        local->SetThisPage(thisPage);
    if (function.hasParentPage)
        local->SetParentPage(GetCurrentLocalPage());
    if (!PushLocalPage(page, local)) {
        m_pages.Release(page);
        return ReportNamedError("RunSubroutine", msg::kRunPushLocal + name);
    }
    if (thisPage >= 0 && !PushStructPage(thisPage))
        return ReportNamedError("RunSubroutine", msg::kRunPushStruct);
    // The kind is Native even for a method, which is what makes ExecReturn end the nested run and
    // leave the object to FinishSubroutine.
    EnterFunction(framekind::Native, GetCodeOffset(), function.address);

    // A value without words (the invalid value) stands for an empty
    // argument, so that every argument keeps its own slots. The words are
    // stored before any script code runs, so one list serves every nesting
    // level and a callback allocates nothing.
    std::vector<std::int32_t>& words = m_subroutineWords;
    words.clear();
    std::size_t next = 0;
    WalkArguments(function, [&](int, const SVariable& variable) {
        // Running out of values only ends the walk; the word count below then falls short and is
        // reported. Values beyond the declared arguments are never looked at.
        if (next >= arguments.size())
            return false;
        const CHLLValue& argument = arguments[next++];
        if (!argument.AppendWords(words)) {
            const std::int32_t type = variable.type.GetTypeCode();
            // An empty argument is -1, meaning no page, where the slot holds a page, and 0
            // elsewhere. A two-slot reference gets a second word so that the arguments after it do
            // not shift.
            words.push_back(slottype::HoldsPage(type) ? -1 : 0);
            if (slottype::IsTwoSlotReference(type))
                words.push_back(0);
        }
        // The caller keeps its own reference and releases it after the call.
        if (argument.type == typecode::String || argument.type == typecode::Struct ||
            argument.type == typecode::Delegate || argument.type == typecode::Array)
            m_pages.AddRef(argument.page);
        return true;
    });
    // Catches values of the wrong width as well as missing ones: an int and a two-slot reference
    // need three words, so two values of one word each are reported rather than stored.
    if (words.size() != static_cast<std::size_t>(std::max(function.argumentCount, 0)) ||
        (!words.empty() && !local->StoreArguments(words.data(), function.argumentCount)))
        return ReportNamedError("RunSubroutine", msg::kRunArguments + name);
    return true;
}

CHLLArg& CJaffaVM::RunFunction(CHLLArg& result, std::int32_t id, std::span<const CHLLValue> arguments)
{
    // The ID is the position in registration order since the last ClearScriptFunctions, starting
    // at 0.
    if (id >= 0 && static_cast<std::size_t>(id) < m_scriptFunctions.size() && m_scriptFunctions[id])
        return RunSubroutine(result, *m_scriptFunctions[static_cast<std::size_t>(id)], -1, arguments);
    result = CHLLArg();
    ReportNamedError("RunFunction", FormatString(msg::kRunFunctionId, id));
    return result;
}

// Unlike RunFunction, this takes the program's own function number, so nothing has to be
// registered. A negative thisPage runs the function without an object.
CHLLArg& CJaffaVM::RunMethod(CHLLArg& result, std::int32_t function, std::int32_t thisPage,
                             std::span<const CHLLValue> arguments)
{
    if (const SFunction* record = m_program.GetFunction(function))
        return RunSubroutine(result, *record, thisPage, arguments);
    result = CHLLArg();
    ReportNamedError("RunMethod", FormatString(msg::kRunMethodNumber, function));
    return result;
}

// Appends only when every check has passed, so a refused function takes no ID and the next one
// accepted gets that position. Duplicates are not merged: registering a function twice gives it
// two IDs.
bool CJaffaVM::RegisterScriptFunction(const std::string& name, std::int32_t returnType,
                                      const std::vector<std::int32_t>& argumentTypes)
{
    std::int32_t number = -1;
    if (!m_program.FindFunctionBySignature(m_program.MakeSignature(name, argumentTypes), number))
        return ReportError(FormatString(msg::kRegisterMissing, name.c_str()));
    const SFunction* function = m_program.GetFunction(number);
    if (!function)
        return ReportError(FormatString(msg::kRegisterNumber, name.c_str(), number));
    const std::int32_t declared = function->returnType.GetTypeCode();
    if (returnType != declared)
        return ReportError(FormatString(msg::kRegisterReturn, name.c_str(), returnType, declared));

    // The caller lists declared arguments, while the program's records are per slot. An int and a
    // two-slot reference become three slots, the last of type Slot, and are compared with the
    // records one by one.
    std::vector<std::int32_t> slots;
    for (std::int32_t type : argumentTypes) {
        slots.push_back(type);
        if (slottype::IsTwoSlotReference(type))
            slots.push_back(typecode::Slot);
    }
    const auto count = static_cast<int>(slots.size());
    if (count != function->argumentCount || !HasArgumentRecords(function))
        return ReportError(FormatString(msg::kRegisterCount, name.c_str(), count, function->argumentCount));
    for (int i = 0; i < count; ++i) {
        const std::int32_t actual = function->variables[static_cast<std::size_t>(i)].type.GetTypeCode();
        // The number in the report is the slot's, counted from 1, so it runs ahead of the declared
        // argument's after a two-slot reference.
        if (actual != slots[static_cast<std::size_t>(i)])
            return ReportError(
                FormatString(msg::kRegisterArgument, name.c_str(), i + 1, slots[static_cast<std::size_t>(i)], actual));
    }
    m_scriptFunctions.push_back(function);
    return true;
}

// Gives one type for each declared argument, without the hidden slots, which is the form
// RegisterScriptFunction takes. When it fails, the caller's list is left as it was.
bool CJaffaVM::GetFunctionArgumentTypes(const std::string& name, std::vector<std::int32_t>& types) const
{
    const SFunction* function = m_program.FindFunctionByName(name);
    if (!HasArgumentRecords(function))
        return false;
    types.clear();
    WalkArguments(*function, [&types](int, const SVariable& variable) {
        types.push_back(variable.type.GetTypeCode());
        return true;
    });
    return true;
}

// The index counts declared arguments, not slots. A negative index ends the walk at the first
// argument, and one past the end finds nothing; both give null. The record stays the program's
// own.
const SVariable* CJaffaVM::GetFunctionArgumentRecord(const std::string& name, int index) const
{
    const SFunction* function = m_program.FindFunctionByName(name);
    if (!HasArgumentRecords(function))
        return nullptr;
    const SVariable* found = nullptr;
    WalkArguments(*function, [&](int argument, const SVariable& variable) {
        if (argument == index)
            found = &variable;
        return argument < index;
    });
    return found;
}

std::string CJaffaVM::GetFunctionDisplayName(std::string_view name)
{
    const std::size_t n = name.size();
    std::size_t segment = 0;
    std::size_t at = 0;
    while (at < n) {
        const auto c = static_cast<unsigned char>(name[at]);
        // In Shift-JIS the second byte of a character can equal '@', so both bytes are skipped
        // together. A lead byte cut off at the end moves past the size, which just ends the loop.
        if (IsShiftJISLeadByte(c)) {
            at += 2;
        } else if (c == ':' && at + 1 < n && name[at + 1] == ':') {
            at += 2;
            // Remembers where the innermost name starts, since a constructor or destructor repeats
            // only that part: "A::B@1" becomes "A::B::~B".
            segment = at;
        } else if (c == '(' || c == '<') {
            // A bracketed part is skipped whole, nested brackets of the same kind included, so
            // that a "::" or '@' inside it does not count: "List<A::B>@0" gives
            // "List<A::B>::List<A::B>". Without a closing bracket the scan reaches the end and the
            // name is returned unchanged.
            const char close = c == '(' ? ')' : '>';
            int depth = 1;
            for (++at; at < n && depth > 0; ++at) {
                if (name[at] == static_cast<char>(c))
                    ++depth;
                else if (name[at] == close)
                    --depth;
            }
        } else if (c == '@') {
            // The first '@' outside brackets decides the result. Only the character after it is
            // tested for 0, 1 or 2; anything else is taken as a method name, so "Foo@Bar" becomes
            // "Foo::Bar".
            const std::string before(name.substr(0, at));
            const std::string_view self = name.substr(segment, at - segment);
            const char kind = at + 1 < n ? name[at + 1] : '\0';
            if (kind == '0')
                return before + "::" + std::string(self);
            if (kind == '1')
                return before + "::~" + std::string(self);
            if (kind == '2')
                return before + "::!" + std::string(self);
            return before + "::" + std::string(name.substr(at + 1));
        } else {
            ++at;
        }
    }
    return std::string(name);
}

} // namespace tarnvm
