#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/spinbox/GUISpinBoxModel.h"

class IInputString;

namespace partsengine {

class CGUITextBoxView;

// The spin box (kind 11): a one-line text box showing the value and an up
// and a down button at its right edge. The buttons, Up and Down and the
// wheel step the value by the increment within its bounds (Fixed after
// every step); typed text is read as a number at once and rewritten from
// the value when it is fixed. Changed follows every change of the value.
// The input method stays closed: the box takes digits typed directly.
class CGUISpinBoxView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 11;

    CGUISpinBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    void OnFocus() override;
    void OnLostFocus() override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    // The script's value: clamped and stored when it differs; the text
    // shows the value in every case.
    void SetValue(float value);
    void ShowValueText();
    void Step(int count);
    void ResetInput();

    CGUISpinBoxModel& GetModel() { return m_model; }
    // Null only while the text box kind is not registered.
    CGUITextBoxView* GetTextBox() const;
    CGUIComponent* GetTextBoxPart() const { return m_textBox; }
    CGUIComponent* GetUpButton() const { return m_up; }
    CGUIComponent* GetDownButton() const { return m_down; }

protected:
    CGUIComponent* GetMainChild() const override { return m_textBox; }

private:
    ~CGUISpinBoxView() override = default;

    IInputString* InputMethod();
    bool IsInputMethodBusy();
    void RebuildChildren();
    void LayoutChildren(const CPartsModelBlender& state);
    void TakeValue(float value);
    void OnTextChanged();
    void OnTextFixed();

    CGUIComponent* m_textBox;
    CGUIComponent* m_up;
    CGUIComponent* m_down;
    float m_lastSent = 0.0f;
    CGUISpinBoxModel m_model;
    IInputString* m_inputMethod = nullptr;
};

} // namespace partsengine
