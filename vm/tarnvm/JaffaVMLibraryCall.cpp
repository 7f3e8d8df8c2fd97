#include "vm/tarnvm/JaffaVM.h"

#include "foundation/formatter/FormatString.h"
#include "vm/hllbinder/CallDLL.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/VMMessages.h"

namespace tarnvm {

namespace {

// The "system" library's message pump: RunUntilMessagePump stops in front
// of it.
constexpr std::int32_t kSystemLibrary = 0;
constexpr std::int32_t kPumpFunction = 2;
// Functions 0 and 1 of the first library are the resume save and load,
// whatever that library is called: they need the machine itself.
constexpr std::int32_t kResumeSave = 0;
constexpr std::int32_t kResumeLoad = 1;
// A result takes at most two words.
constexpr unsigned kResultWords = 2;

// The declared argument type as this call passes it: 74 stands for the
// call's type parameter, 75 for its reference form.
std::int32_t ArgumentType(std::int32_t declared, std::int32_t typeParameter)
{
    if (declared == typecode::TypeParam)
        return typeParameter;
    if (declared == typecode::RefTypeParam)
        return hlltype::ToReferenceType(typeParameter);
    return declared;
}

// One argument in the form a shared object receives it: ints, floats and
// bools by value, script values by their page interfaces, variables by
// their slot's address. False for a type no shared object can receive.
bool Marshal(std::int32_t declared, const CHLLArg& argument, const CPageTable& pages, hllbinder::SDllArgument& out)
{
    using hllbinder::SDllArgument;
    switch (declared) {
    case typecode::Int:
    case typecode::Enum:
        out = SDllArgument::Int(argument.GetInt());
        return true;
    case typecode::Float:
        out = SDllArgument::Float(argument.GetFloat());
        return true;
    case typecode::Bool:
        out = SDllArgument::Int(argument.GetBool() ? 1 : 0);
        return true;
    case typecode::String:
    case typecode::RefString:
        out = SDllArgument::Pointer(static_cast<IString*>(pages.GetStringPage(argument.page)));
        return true;
    case typecode::Struct:
    case typecode::RefStruct:
    case typecode::StructSlotRef:
        out = SDllArgument::Pointer(static_cast<IVMStruct*>(pages.GetStructPage(argument.page)));
        return true;
    case typecode::Array:
    case typecode::RefArray:
        out = SDllArgument::Pointer(static_cast<IVMArray*>(pages.GetArrayPage(argument.page)));
        return true;
    case typecode::RefInt:
    case typecode::RefEnum:
        out = SDllArgument::Pointer(argument.GetRefInt());
        return true;
    case typecode::RefFloat:
        out = SDllArgument::Pointer(argument.GetRefFloat());
        return true;
    case typecode::RefBool:
        out = SDllArgument::Pointer(argument.GetRefBool());
        return true;
    default:
        return false;
    }
}

// Gives the arguments' page references back on every way out of a call;
// arguments that are all plain words hold none.
class CArgumentRelease {
public:
    CArgumentRelease(std::vector<CHLLArg>& arguments, std::size_t& depth, bool holdsPages)
        : m_arguments(arguments), m_depth(depth), m_holdsPages(holdsPages)
    {
    }
    ~CArgumentRelease()
    {
        if (m_holdsPages) {
            for (CHLLArg& argument : m_arguments)
                argument.Release();
        }
        --m_depth;
    }
    CArgumentRelease(const CArgumentRelease&) = delete;
    CArgumentRelease& operator=(const CArgumentRelease&) = delete;

private:
    std::vector<CHLLArg>& m_arguments;
    std::size_t& m_depth;
    bool m_holdsPages;
};

} // namespace

bool CJaffaVM::ExecCallHll(ELoop loop)
{
    const std::int32_t library = ReadOperand();
    const std::int32_t function = ReadOperand();
    const std::int32_t typeParameter = ReadOperand();
    if (loop == ELoop::ToPump && library == kSystemLibrary && function == kPumpFunction) {
        m_pumpReached = true;
        return true;
    }
    if (library == kSystemLibrary && (function == kResumeSave || function == kResumeLoad))
        return ExecResumeCall(function);
    const std::vector<SLibrary>& libraries = m_program.Libraries();
    if (library < 0 || static_cast<std::size_t>(library) >= libraries.size())
        return ReportNamedError("CALLHLL", msg::kHllLibrary);
    const SLibrary& target = libraries[static_cast<std::size_t>(library)];
    if (function < 0 || static_cast<std::size_t>(function) >= target.functions.size())
        return ReportError(msg::kHllFunction);
    const SLibraryFunction& declared = target.functions[static_cast<std::size_t>(function)];
    const SLibraryCall* call = FindLibraryCall(library, function);
    if (call && call->wordCall && !m_profiler.IsOn())
        return CallWordEntry(*call, declared);

    // Every argument the declaration names must be on the stack; a damaged
    // script is stopped here rather than handing the library made-up ones.
    unsigned words = 0;
    bool scalars = true;
    if (call && call->fixed) {
        words = call->words;
        scalars = call->plain;
    } else {
        for (const std::int32_t declaredType : declared.argumentTypes) {
            const std::int32_t type = ArgumentType(declaredType, typeParameter);
            scalars = scalars && hlltype::IsScalar(type);
            words += hlltype::StackWords(type);
        }
    }
    if (m_stack.Count() < words)
        return ReportUnderflow("CALLHLL");

    if (m_hllDepth == m_hllArguments.size())
        m_hllArguments.push_back(std::make_unique<std::vector<CHLLArg>>());
    std::vector<CHLLArg>& arguments = *m_hllArguments[m_hllDepth++];
    const CArgumentRelease release(arguments, m_hllDepth, !scalars);
    arguments.resize(declared.argumentTypes.size());
    if (scalars) {
        // One word each and no page held: read in place, as PopFromStack
        // would take them.
        const std::int32_t* first = m_stack.Data() + (m_stack.Count() - words);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            CHLLArg& argument = arguments[i];
            argument.type = ArgumentType(declared.argumentTypes[i], typeParameter);
            argument.value = first[i];
            argument.page = 0;
            argument.slot = 0;
        }
        m_stack.Resize(m_stack.Count() - words);
    } else {
        for (std::size_t i = arguments.size(); i-- > 0;)
            arguments[i].PopFromStack(ArgumentType(declared.argumentTypes[i], typeParameter), m_stack);
    }

    if (m_profiler.IsOn())
        m_profiler.StartLibraryFunction(library, function);
    const bool called = target.entry
                            ? CallLibraryEntry(target.entry, declared, static_cast<unsigned>(function), arguments)
                            : CallSharedObject(declared, arguments);
    if (m_profiler.IsOn())
        m_profiler.StopLibraryFunction(library, function);
    return called;
}

bool CJaffaVM::CallLibraryEntry(HLLEntryFunc entry, const SLibraryFunction& declared, unsigned function,
                                std::vector<CHLLArg>& arguments)
{
    CHLLValue result;
    // Entry functions fill the record they are given; one that answers with
    // another hands its value over.
    CHLLValue* filled = entry(&result, function, &arguments);
    if (filled != &result && filled)
        result = std::move(*filled);
    if (m_stack.Count() + kResultWords > m_stack.Capacity() && !GrowStack("CALLHLL")) {
        result.Release();
        return false;
    }
    // Nothing or one plain word: no page to hold, nothing to write back.
    if (result.type == typecode::Slot)
        return true;
    if (hlltype::IsScalar(result.type)) {
        m_stack.PushBack(result.value);
        return true;
    }
    const bool pushed = result.PushToStack(m_stack);
    result.Release();
    return pushed || ReportLibraryCallFailed(declared);
}

bool CJaffaVM::ReportLibraryCallFailed(const SLibraryFunction& declared)
{
    return ReportNamedError("CALLHLL", FormatString(msg::kHllCallFailed, declared.name.c_str()));
}

bool CJaffaVM::ReportLibraryCallFailed(std::uint32_t library, std::uint32_t function)
{
    return ReportLibraryCallFailed(m_program.Libraries()[library].functions[function]);
}

bool CJaffaVM::CallWordEntry(const SLibraryCall& call, const SLibraryFunction& declared)
{
    if (m_stack.Count() < call.words)
        return ReportUnderflow("CALLHLL");
    // The words stay where they are until the result is pushed: a word
    // entry leaves the stack alone.
    m_stack.Resize(m_stack.Count() - call.words);
    std::int32_t word = 0;
    const std::int32_t type = call.wordCall.entry(call.wordCall.bound, m_stack.Data() + m_stack.Count(), word);
    if (m_stack.Count() + kResultWords > m_stack.Capacity() && !GrowStack("CALLHLL"))
        return false;
    if (type == typecode::Slot)
        return true;
    if (hlltype::IsScalar(type)) {
        m_stack.PushBack(word);
        return true;
    }
    return ReportLibraryCallFailed(declared);
}

bool CJaffaVM::CallSharedObject(const SLibraryFunction& declared, std::vector<CHLLArg>& arguments)
{
    if (!declared.address)
        return ReportNamedError("CALLHLL", msg::kHllPointer);
    hllbinder::SDllArgument block[hllbinder::CCallDLL::kMaxArguments];
    const std::size_t count = std::min(arguments.size(), std::size(block));
    bool marshalled = true;
    for (std::size_t i = 0; i < count && marshalled; ++i) {
        const std::int32_t type = declared.argumentTypes[i];
        if (!Marshal(type, arguments[i], m_pages, block[i]))
            marshalled = ReportError(FormatString(msg::kHllArgumentType, type));
    }
    // The call's one result word: 0 when nothing could be called.
    const std::int32_t word =
        marshalled ? hllbinder::CCallDLL::DynaCall(block, static_cast<int>(arguments.size()), declared.address,
                                                   declared.returnType)
                   : 0;
    return PushWord(word, "CALLHLL") && marshalled;
}

} // namespace tarnvm
