#pragma once

#include "foundation/debuglog/FloodTeller.h"
#include "platform/WindowMessages.h"

#include <cstdint>

namespace dpvariable {

class CModel;

// The engine's end of the variable-viewer program's link (block 0x800):
// the program's connection, its requests answered from the model, and the
// pages the script debugger asks it to show.
class CDotNetView {
public:
    static constexpr std::uint32_t kConnect = 0x800;
    static constexpr std::uint32_t kDisconnect = 0x801;
    static constexpr std::uint32_t kPageList = 0x802;
    static constexpr std::uint32_t kPageContent = 0x803;
    static constexpr std::uint32_t kCallStack = 0x804;
    static constexpr std::uint32_t kRunState = 0x805;
    static constexpr std::uint32_t kRunControl = 0x806;
    static constexpr std::uint32_t kSetValue = 0x807;
    static constexpr std::uint32_t kShowPage = 0x808;
    static constexpr std::uint32_t kCheckReferences = 0x809;
    static constexpr std::uint32_t kFindReferences = 0x80A;

    explicit CDotNetView(CModel& model) : m_model(model) {}
    virtual ~CDotNetView() = default;

    // Starts the program unless one is connected.
    void Start();
    // Tells a connected program that it is let go of, and forgets it.
    void Disconnect();
    // The connected program's number, 0 for none.
    std::uint32_t GetProgram() const { return m_program; }

    void OnWindowMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);

    // Shows the page in the program: the globals, the call stack and the
    // page, sent as 0x808. Without a program the request waits (only the
    // latest) for the next connect or page answer.
    void ShowPage(int page, int slot);

private:
    void AnswerPageContent(int page, int slot);
    void AnswerRunState();
    // A value past its bound, or whose mapping is made smaller while it is
    // read, is refused; a program that keeps asking is told once a flood.
    void SetValueFromProgram();
    void RunPendingShow();

    CModel& m_model;
    std::uint32_t m_program = 0;
    int m_pendingPage = -1;
    int m_pendingSlot = -1;
    debuglog::CFloodTeller m_refusedValues{"dpvariable: ", " values to set were refused"};
};

} // namespace dpvariable
