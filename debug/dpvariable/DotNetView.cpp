#include "debug/dpvariable/DotNetView.h"

#include "debug/debugplugin/DebugProgramLink.h"
#include "debug/dpvariable/Model.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/win32only/FileMapping.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dpvariable {

namespace {

constexpr const char* kProgram = "DPVariable";
// Engine to program, and program to engine.
constexpr const char* kMapping = "QuillVMDPVariable";
constexpr const char* kReceiveMapping = "QuillVMDPVReceive";
// A value to set: a word 0, the page and the slot, then the value's text,
// which holds no more than a tool's message may leave for the script.
constexpr std::uint32_t kValueHeaderBytes = 12;
constexpr std::uint32_t kMaxValueTextBytes = 16u << 20;

// Page numbers and slots travel as 32-bit words; -1 to -3 have meanings.
int Signed(std::uintptr_t word)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

std::uint32_t Word(int value)
{
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ReadWord(const std::uint8_t* bytes)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

} // namespace

void CDotNetView::Start()
{
    if (m_program == 0)
        debugplugin::StartDebugProgram(kProgram);
}

void CDotNetView::Disconnect()
{
    debugplugin::LetProgramGo(m_program, kDisconnect);
}

void CDotNetView::OnWindowMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam)
{
    if (message < kConnect || message > kFindReferences)
        return;
    // The views of the machine running now: a reload replaces it.
    const bool ready = message > kDisconnect && m_model.Initialize();
    fileimage::CFileImageMaker maker;
    switch (message) {
    case kConnect:
        m_program = debugplugin::ProgramFromLParam(lParam);
        RunPendingShow();
        return;
    case kDisconnect: m_program = 0; return;
    case kPageList:
        if (m_program != 0 && ready && m_model.WritePageList(maker)) {
            m_model.WriteTotal(maker);
            debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kPageList);
        }
        return;
    case kPageContent:
        if (m_program != 0 && ready)
            AnswerPageContent(Signed(wParam), Signed(static_cast<std::uintptr_t>(lParam)));
        return;
    case kCallStack:
        if (m_program != 0 && ready && m_model.WriteCallStack(maker)) {
            m_model.WriteTotal(maker);
            debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kCallStack, Word(Signed(wParam)),
                                    Word(Signed(static_cast<std::uintptr_t>(lParam))));
        }
        return;
    case kRunState: AnswerRunState(); return;
    case kRunControl:
        if (IVMDebug* debug = m_model.GetDebug()) {
            if (Signed(wParam) == 1) {
                if (!debug->IsRunning())
                    debug->Continue();
            } else if (debug->IsRunning()) {
                debug->Break();
            }
        }
        AnswerRunState();
        return;
    case kSetValue:
        if (ready)
            SetValueFromProgram();
        return;
    case kCheckReferences: {
        if (m_program == 0)
            return;
        std::vector<SRefMismatch> mismatches;
        const bool matched = ready && m_model.CheckReferences(mismatches);
        maker.WriteInt32(static_cast<int>(mismatches.size()));
        for (const SRefMismatch& mismatch : mismatches) {
            maker.WriteInt32(mismatch.page);
            maker.WriteInt32(m_model.GetDebugPage()->GetPageRefCount(mismatch.page));
            maker.WriteInt32(mismatch.counted);
            maker.WriteString(m_model.GetPageName(mismatch.page));
        }
        debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kCheckReferences, matched ? 1 : 0, 0);
        return;
    }
    case kFindReferences: {
        std::vector<CRefPageInfo> found;
        if (m_program == 0 || !ready || !m_model.FindReferences(found, Signed(wParam)))
            return;
        maker.WriteInt32(static_cast<int>(found.size()));
        for (const CRefPageInfo& info : found) {
            maker.WriteInt32(info.kind);
            maker.WriteInt32(info.page);
            maker.WriteInt32(info.slot);
            maker.WriteString(info.owner);
            maker.WriteString(info.entry);
        }
        debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kFindReferences, Word(Signed(wParam)), 0);
        return;
    }
    default: return;
    }
}

void CDotNetView::AnswerPageContent(int page, int slot)
{
    fileimage::CFileImageMaker maker;
    int resolved = -1;
    if (!m_model.WritePageContent(maker, page, slot, resolved))
        return;
    m_model.WriteTotal(maker);
    if (debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kPageContent, Word(resolved), Word(-1)))
        RunPendingShow();
}

void CDotNetView::AnswerRunState()
{
    // A machine without run control counts as running.
    IVMDebug* debug = m_model.GetDebug();
    const bool running = !debug || debug->IsRunning();
    debugplugin::SendToProgram(m_program, kRunState, running ? 1 : 0, 0);
}

void CDotNetView::SetValueFromProgram()
{
    // The program leaves its request in a mapping of its own: a length
    // word, then the payload. The length is the program's word, so it is
    // held to what the mapping had when opened. Everything is copied
    // through the mapping's name: the program may make it smaller while
    // it is read, which makes a short read here, not a fault.
    win32only::CFileMapping mapping;
    std::uint8_t word[4];
    if (!mapping.Open(kReceiveMapping) || mapping.GetSize() < sizeof word ||
        mapping.Read(0, word, sizeof word) < sizeof word)
        return;
    // The value's text is judged by the length claimed, before a byte of
    // it is read: a program that claims gigabytes of a sparse mapping is
    // not to cost the game their copy.
    const std::uint32_t claimed = ReadWord(word);
    if (claimed > kValueHeaderBytes + kMaxValueTextBytes) {
        m_refusedValues.Refuse([&] {
            return "dpvariable: a value to set of " + std::to_string(claimed - kValueHeaderBytes) +
                   " bytes of text is refused; a value's text holds at most " + std::to_string(kMaxValueTextBytes) +
                   " bytes";
        });
        return;
    }
    const std::size_t length = std::min<std::size_t>(claimed, mapping.GetSize() - sizeof word);
    std::vector<std::uint8_t> payload(length);
    const std::size_t read = mapping.Read(sizeof word, payload.data(), length);
    mapping.Close();
    if (read < length) {
        m_refusedValues.Refuse([&] {
            return "dpvariable: a value to set is refused: its mapping ended after " + std::to_string(read) +
                   " of its " + std::to_string(length) + " bytes while it was read";
        });
        return;
    }
    if (payload.size() < kValueHeaderBytes || ReadWord(payload.data()) != 0)
        return;
    const int page = static_cast<std::int32_t>(ReadWord(payload.data() + 4));
    const int slot = static_cast<std::int32_t>(ReadWord(payload.data() + 8));
    m_model.SetValue(page, slot,
                     std::string_view(reinterpret_cast<const char*>(payload.data() + kValueHeaderBytes),
                                      payload.size() - kValueHeaderBytes));
}

void CDotNetView::RunPendingShow()
{
    if (m_pendingPage == -1 && m_pendingSlot == -1)
        return;
    const int page = std::exchange(m_pendingPage, -1);
    const int slot = std::exchange(m_pendingSlot, -1);
    ShowPage(page, slot);
}

void CDotNetView::ShowPage(int page, int slot)
{
    if (m_program == 0) {
        m_pendingPage = page;
        m_pendingSlot = slot;
        return;
    }
    // The program's window would come to the front here; a program on the
    // link has none of ours to raise.
    if (!m_model.Initialize())
        return;
    fileimage::CFileImageMaker maker;
    int resolved = -1;
    if (!m_model.WritePageContent(maker, 0, -1, resolved))
        return;
    m_model.WriteTotal(maker);
    if (!m_model.WriteCallStack(maker))
        return;
    m_model.WriteTotal(maker);
    if (!m_model.WritePageContent(maker, page, -1, resolved))
        return;
    m_model.WriteTotal(maker);
    debugplugin::SendAnswer(m_program, kMapping, maker.GetImage(), kShowPage, Word(page), Word(slot));
}

} // namespace dpvariable
