#pragma once

#include "debug/dpvariable/Model.h"
#include "platform/WindowMessages.h"

#include <cstdint>
#include <string>

namespace fileimage {
class CFileImageMaker;
}

namespace dpanalysis {

class CController;
class CModel;

// The engine's end of the script-debugger program's link (block 0x900):
// the program's connection, its requests answered with payloads in
// "QuillVMDPAnalysis", and its run commands handed to the controller.
class CDotNetView {
public:
    static constexpr std::uint32_t kConnect = 0x900;
    static constexpr std::uint32_t kDisconnect = 0x901;
    static constexpr std::uint32_t kDebugInfo = 0x902;
    static constexpr std::uint32_t kBreakPoints = 0x903;
    static constexpr std::uint32_t kState = 0x904;
    static constexpr std::uint32_t kRunCommand = 0x905;
    static constexpr std::uint32_t kPosition = 0x906;
    static constexpr std::uint32_t kToggleBreakPoint = 0x907;
    static constexpr std::uint32_t kToggleEnabled = 0x908;
    static constexpr std::uint32_t kVariableText = 0x909;
    static constexpr std::uint32_t kOpenSource = 0x90A;
    static constexpr std::uint32_t kShowVariable = 0x90B;
    static constexpr std::uint32_t kPageListing = 0x90C;
    static constexpr std::uint32_t kEntryListing = 0x90D;

    CDotNetView(CController& controller, CModel& model) : m_controller(controller), m_model(model) {}
    virtual ~CDotNetView() = default;

    // Starts the program unless one is connected.
    void Start();
    // Tells a connected program that it is let go of, and forgets it.
    void Disconnect();
    // The connected program's number, 0 for none.
    std::uint32_t GetProgram() const { return m_program; }

    void OnWindowMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);

    // The payloads; false when one cannot be built (no answer then).
    bool WriteDebugInfo(fileimage::CFileImageMaker& maker);
    void WriteBreakPoints(fileimage::CFileImageMaker& maker);
    void WriteCallStack(fileimage::CFileImageMaker& maker);
    bool WriteVariableText(fileimage::CFileImageMaker& maker, int file, int index);
    bool WritePageListing(fileimage::CFileImageMaker& maker, int page);
    bool WriteEntryListing(fileimage::CFileImageMaker& maker, int page, int global);

private:
    void Connect(std::uint32_t program);
    void Answer(const fileimage::CFileImageMaker& maker, std::uint32_t message, std::uint32_t wParam,
                std::uint32_t lParam);
    void AnswerPosition();
    void AnswerState();
    void ShowVariable(int file, int index);
    // The entries of a local, array or struct page after their count.
    bool WriteEntries(fileimage::CFileImageMaker& maker, int page, int kind);
    void WriteEntry(fileimage::CFileImageMaker& maker, int type, const std::string& typeText, const char* name,
                    int value);
    void WriteEntryTexts(fileimage::CFileImageMaker& maker, int type, const std::string& typeText, const char* name,
                         int value, const std::string& valueText);

    CController& m_controller;
    CModel& m_model;
    // Lists pages for 0x90C and 0x90D; set up at every connect.
    dpvariable::CModel m_pages;
    std::uint32_t m_program = 0;
};

} // namespace dpanalysis
