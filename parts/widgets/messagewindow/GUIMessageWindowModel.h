#pragma once

#include "foundation/common/ValueRecords.h"
#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The mark shown while the game waits for a key: a Flat, a loop of
// numbered CGs, a CG, or "▼", at a place and Z.
struct SKeyWaitMark {
    std::string cgName;
    std::string flatName;
    int loopFirst = 0;
    int loopCount = 0;
    int loopTime = 0;
    int x = 0;
    int y = 0;
    int z = 0;
    bool shown = false;
};

// The properties of a message window: whether it is active and its tint
// while not, its picture, the key-wait mark, the message with its area,
// anchor, font, speed and spacings, and whether the message was read
// before. Setters mark the model changed only when the value differs.
class CGUIMessageWindowModel {
public:
    CGUIMessageWindowModel();
    virtual ~CGUIMessageWindowModel() = default;

    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetInactiveMultiplyColor(int red, int green, int blue);
    int GetInactiveColorR() const { return m_inactiveRed; }
    int GetInactiveColorG() const { return m_inactiveGreen; }
    int GetInactiveColorB() const { return m_inactiveBlue; }
    void SetCGName(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    void SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_flatName; }
    // Runtime only: neither saved nor a change to rebuild for.
    void SetFlatWaitFrame(int frame) { m_flatWaitFrame = frame; }
    int GetFlatWaitFrame() const { return m_flatWaitFrame; }
    void SetKeyWaitMarkCG(const std::string& name, int first, int count, int time);
    void SetKeyWaitMarkFlatName(const std::string& name);
    void SetKeyWaitMarkPos(int x, int y, int z);
    void SetKeyWaitMarkShow(bool shown);
    const SKeyWaitMark& GetKeyWaitMark() const { return m_mark; }
    // The text and its number; with a number above 0 the read flag comes
    // from message skip's numbers, then, with a name, from its named
    // messages; with neither it stays as it was.
    void SetMessage(const std::string& text, int number, const std::string& name, int id, int position);
    const std::string& GetText() const { return m_text; }
    int GetMessageNumber() const { return m_messageNumber; }
    bool IsRead() const { return m_read; }
    void SetTextArea(int x, int y, int width, int height);
    const common::CRect& GetTextArea() const { return m_textArea; }
    void SetTextPosition(int position);
    int GetTextPosition() const { return m_textPosition; }
    // Both alphas become 255.
    void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_font; }
    void SetTextSpeed(int speed);
    int GetTextSpeed() const { return m_textSpeed; }
    void SetTextSpacing(int charSpacing, int lineSpacing);
    int GetCharSpacing() const { return m_charSpacing; }
    int GetLineSpacing() const { return m_lineSpacing; }

    bool IsChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early. The mark is hidden after it.
    bool Load(fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // A missing value reads as 0 or empty, the message number as -1.
    void ReadEX(IEXTreeReader* node);

private:
    template <typename T>
    void Set(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    }

    bool m_active = false;
    int m_inactiveRed = 255;
    int m_inactiveGreen = 255;
    int m_inactiveBlue = 255;
    std::string m_cgName;
    std::string m_flatName;
    int m_flatWaitFrame = 0;
    SKeyWaitMark m_mark;
    std::string m_text;
    common::CRect m_textArea{10, 15, 0, 0};
    int m_textPosition = 1;
    textsurface::CTextSurfaceProperty m_font;
    int m_textSpeed = 23;
    int m_charSpacing = 0;
    int m_lineSpacing = 3;
    bool m_read = false;
    int m_messageNumber = -1;
    bool m_changed = true;
};

} // namespace partsengine
