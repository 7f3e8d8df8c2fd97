#pragma once

#include "foundation/common/InterfaceIds.h"
#include "host/mainwindow/InputString.h"
#include "tests/parts/widgets/ButtonFixture.h"

#include <set>

namespace textboxtest {

using buttontest::kLeft;
using partsengine::CGUIComponent;

constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kHome = 36;
constexpr int kEnd = 35;
constexpr int kUp = 38;
constexpr int kDown = 40;

// "日本語".
inline const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";

// Made before the frame and gone after it: the boxes end their input on
// it when the frame's parts go.
struct SInputStringHolder {
    // The window's input method, keeping the last composition point the
    // boxes gave it.
    struct CRecordingInputString final : mainwindow::CInputString {
        void SetCompositionPos(int x, int y) override
        {
            positionX = x;
            positionY = y;
            CInputString::SetCompositionPos(x, y);
        }
        int positionX = -1;
        int positionY = -1;
    };
    CRecordingInputString inputString;
};

// The button frame with the main window's input method: the window's own
// one, fed by hand with what the player types and composes.
class CTextBoxFrame : protected SInputStringHolder, public buttontest::CButtonFrame {
protected:
    explicit CTextBoxFrame(bool gl = false) : CTextBoxFrame(buttontest::ButtonOptions(gl)) {}
    explicit CTextBoxFrame(const testsupport::CPartsFrameFixture::SOptions& options) : CButtonFrame(options)
    {
        frame.MainSystem().provided.push_back({IID_IInputString, static_cast<IInputString*>(&inputString)});
    }

    // A key held with a modifier.
    void Chord(int modifier, int key)
    {
        input.Hold(modifier);
        Step();
        Key(key);
        input.Release(modifier);
        Step();
    }
    void Type(const std::string& text)
    {
        inputString.AppendText(text.c_str());
        Step();
    }
    // The Changed and Fixed events of the part, in order.
    std::vector<std::string> TextEvents(int number = 10)
    {
        std::vector<std::string> events;
        for (const std::string& m : TakeMessages(number))
            if (m.find(" Changed(") != std::string::npos || m.find(" Fixed(") != std::string::npos)
                events.push_back(m.substr(m.find(' ') + 1));
        return events;
    }
};

} // namespace textboxtest
