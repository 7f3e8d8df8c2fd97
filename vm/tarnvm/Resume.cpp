/*
 * Writes a running machine's state to a stored image and rebuilds it from one. An image is a head
 * (signature, version, key, comments) followed by the code position, the stacks, the return
 * positions and the pages, and the reader must take them in exactly the order Save wrote them.
 * Code positions are stored relative to their function, so they can be found again in a program
 * whose code has moved. Comments can be read or replaced without interpreting the state behind
 * them.
 */
#include "vm/tarnvm/Resume.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/ResumeManager.h"
#include "vm/tarnvm/ResumeMessages.h"
#include "vm/tarnvm/VMMessages.h"

namespace tarnvm {

namespace {

constexpr const char kSignature[] = "RSM";

bool WriteStack(CWriteFile& writer, const std::int32_t* cells, unsigned count)
{
    if (!writer.WriteInt32(static_cast<std::int32_t>(count)))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!writer.WriteInt32(cells[i]))
            return false;
    }
    return true;
}

} // namespace

void CResume::ResetError()
{
    m_errorKind = 0;
    m_errorDetail.clear();
}

bool CResume::WriteHead(CWriteFile& writer, std::int32_t version, const std::string& key,
                        const std::vector<std::string>& comments)
{
    if (!writer.WriteString(kSignature) || !writer.WriteInt32(version) || !writer.WriteString(key) ||
        !writer.WriteInt32(static_cast<std::int32_t>(comments.size())))
        return false;
    for (const std::string& comment : comments) {
        if (!writer.WriteString(comment))
            return false;
    }
    return true;
}

// Fails on a foreign signature, a version below the minimum or a different key. The version is
// handed back because callers differ: Load insists on one exact version, while the comment methods
// accept anything from their minimum up.
bool CResume::ReadHead(CReadFile& reader, const std::string& key, std::int32_t minimum, std::int32_t& version)
{
    std::string text;
    if (!reader.ReadString(text) || text != kSignature)
        return false;
    if (!reader.ReadInt32(version) || version < minimum)
        return false;
    return reader.ReadString(text) && text == key;
}

// Appends to the list as it reads, so a failure part way leaves the earlier comments in it.
bool CResume::ReadCommentList(CReadFile& reader, std::vector<std::string>& comments)
{
    std::int32_t count = 0;
    // Every comment takes at least its NUL.
    if (!reader.ReadInt32(count) || count < 0 || count > reader.GetRemaining())
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string comment;
        if (!reader.ReadString(comment))
            return false;
        comments.push_back(std::move(comment));
    }
    return true;
}

// A negative value is a marker, not an address, and is written alone; ReadPosition stops after it
// in the same way. For a function at address 100, position 112 is stored as 112, the signature,
// offset 12 and the function's crc.
bool CResume::WritePosition(CWriteFile& writer, const CAinFile& program, std::int32_t raw)
{
    if (!writer.WriteInt32(raw))
        return false;
    if (raw < 0)
        return true;
    const SFunction* function = program.FindFunctionAt(raw);
    if (!function) {
        usernotice::Error(resumemsg::kPositionFailed);
        return false;
    }
    return writer.WriteString(function->signature) && writer.WriteInt32(raw - function->address) &&
           writer.WriteInt32(function->crc);
}

bool CResume::ReadPosition(CReadFile& reader, const CAinFile& program, std::int32_t& position)
{
    std::int32_t raw = 0;
    if (!reader.ReadInt32(raw))
        return false;
    if (raw < 0) {
        position = raw;
        return true;
    }
    std::string name;
    std::int32_t offset = 0;
    std::int32_t crc = 0;
    if (!reader.ReadString(name) || !reader.ReadInt32(offset) || !reader.ReadInt32(crc))
        return false;
    // The stored raw address isn't used from here on. If the function saved at 100 now starts at
    // 140, offset 12 resolves to 152.
    std::int32_t number = -1;
    const SFunction* function = program.FindFunctionBySignature(name, number) ? program.GetFunction(number) : nullptr;
    if (!function)
        return false;
    // An offset only means the same instruction while the function's code is unchanged, so a
    // differing crc refuses the image. Of the failures here, this alone records an error kind and
    // detail.
    if (function->crc != crc) {
        m_errorKind = kCrcError;
        m_errorDetail = FormatString(resumemsg::kCrcMismatch, function->name.c_str(),
                                     static_cast<unsigned>(function->crc), static_cast<unsigned>(crc));
        return false;
    }
    // A position must fall inside the code: the machine goes on from it.
    const std::int64_t resolved = std::int64_t{function->address} + offset;
    if (resolved < 0 || resolved >= static_cast<std::int64_t>(program.Code().size()))
        return false;
    position = static_cast<std::int32_t>(resolved);
    return true;
}

bool CResume::Save(const std::string& name, CJaffaVM& vm, const std::string& key, CResumeManager& manager)
{
    ResetError();
    std::vector<std::string> comments;
    // Carries the comments of an image already stored under this name into the new one. A failed
    // read may have left some in the list, hence the clear; the save goes on without them.
    if (!ReadComments(name, key, comments, manager))
        comments.clear();

    const CAinFile& program = vm.GetProgram();
    CWriteFile writer;
    const memory::CFastIntVector& stack = vm.GetOperandStack();
    const CIntStack& returns = vm.GetReturnStack();
    if (!WriteHead(writer, kVersion, key, comments) || !WritePosition(writer, program, vm.GetCodeOffset()) ||
        !WriteStack(writer, stack.Data(), stack.Count()) || !vm.GetLocalPageStack().Save(writer) ||
        !vm.GetFrameKindStack().Save(writer) || !vm.GetStructPageStack().Save(writer) ||
        !writer.WriteInt32(returns.Count()))
        return false;
    for (int i = 0; i < returns.Count(); ++i) {
        if (!WritePosition(writer, program, returns.At(i)))
            return false;
    }
    // The image is stored only once every part has been written, so a failure before this point
    // stores nothing.
    return vm.GetPageTable().Save(writer) && manager.Store(name, writer, true);
}

bool CResume::ReadState(CReadFile& reader, CJaffaVM& vm, SResumeState& state)
{
    const CAinFile& program = vm.GetProgram();
    // The machine goes on from the instruction pointer: no marker stands
    // in its place.
    if (!ReadPosition(reader, program, state.codeOffset) || state.codeOffset < 0)
        return false;

    std::int32_t count = 0;
    // Checked before the resize, so a damaged count can't ask for a huge block. Cells take four
    // bytes each: with 40 bytes left, a count of 11 is refused.
    if (!reader.ReadInt32(count) || count < 0 || count > reader.GetRemaining() / 4 ||
        static_cast<unsigned>(count) > CJaffaVM::kMaxStackCells)
        return false;
    state.stack.resize(static_cast<std::size_t>(count));
    for (std::int32_t& cell : state.stack) {
        if (!reader.ReadInt32(cell))
            return false;
    }

    if (!state.locals.Load(reader) || !state.kinds.Load(reader) || !state.structs.Load(reader))
        return false;
    // The call stacks hold 256 entries; an image with more is damaged.
    if (!reader.ReadInt32(count) || count < 0 || count > CIntStack::kCapacity)
        return false;
    // Unlike the code position, a return entry may be a negative marker, which is pushed as it
    // stands.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t address = 0;
        if (!ReadPosition(reader, program, address))
            return false;
        state.returns.Push(address);
    }
    return vm.GetPageTable().Parse(reader, state.pages);
}

// Checks just the top entries, the pages the machine would use first. A local entry of -1 is
// accepted as no page; a struct entry of -1 is not, since GetKind gives -1 for it.
bool CResume::CheckCurrentPages(CJaffaVM& vm, const SResumeState& state)
{
    if (!state.locals.IsEmpty()) {
        const std::int32_t local = state.locals.Top();
        if (local != -1 && state.pages.GetKind(local) != pagekind::Local)
            return vm.ReportError(FormatString(msg::kLocalPageFetch, local));
    }
    if (!state.structs.IsEmpty()) {
        const std::int32_t object = state.structs.Top();
        if (state.pages.GetKind(object) != pagekind::Struct)
            return vm.ReportError(FormatString(msg::kStructPageFetch, object));
    }
    return true;
}

bool CResume::Load(const std::string& name, CJaffaVM& vm, const std::string& key, CResumeManager& manager)
{
    ResetError();
    // Only read while the state is rebuilt: no image is stored meanwhile.
    CReadFile reader;
    if (!manager.Lend(name, reader))
        return false;
    std::int32_t version = 0;
    std::vector<std::string> comments;
    if (!ReadHead(reader, key, kVersion, version) || version != kVersion || !ReadCommentList(reader, comments))
        return false;
    // Everything is read and checked in this separate state, and the machine is changed only by
    // RestoreState at the end. A damaged image therefore leaves the running state as it was.
    SResumeState state;
    if (!ReadState(reader, vm, state) || !CheckCurrentPages(vm, state))
        return false;
    vm.RestoreState(state);
    return true;
}

bool CResume::ReadComments(const std::string& name, const std::string& key, std::vector<std::string>& comments,
                           CResumeManager& manager)
{
    comments.clear();
    CReadFile reader;
    std::int32_t version = 0;
    return manager.Fetch(name, reader, true) && ReadHead(reader, key, kCommentVersion, version) &&
           ReadCommentList(reader, comments);
}

bool CResume::WriteComments(const std::string& name, const std::string& key,
                            const std::vector<std::string>& comments, CResumeManager& manager)
{
    ResetError();
    CReadFile stored;
    std::int32_t version = 0;
    std::vector<std::string> old;
    // After a successful read the reader stands just behind the old comments, at the first byte of
    // the saved state.
    const bool kept = manager.Fetch(name, stored, true) && ReadHead(stored, key, kCommentVersion, version) &&
                      ReadCommentList(stored, old);
    CWriteFile writer;
    // The old version number is kept because the bytes copied below are still in that version's
    // layout. With nothing usable stored, the image is a head alone, which Load can't resume from.
    if (!WriteHead(writer, kept ? version : kCommentVersion, key, comments))
        return false;
    if (kept && !writer.Write(stored.Buffer().Data() + stored.GetPosition(), stored.GetRemaining()))
        return false;
    return manager.Store(name, writer, true);
}

} // namespace tarnvm
