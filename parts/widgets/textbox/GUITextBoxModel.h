#pragma once

#include "parts/widgets/textedit/TextFieldModel.h"

class IEXTreeReader;

namespace partsengine {

// The one-line text box's properties: the text field's, and whether the
// input method opens when the box takes the focus. The stored font size
// serves saves and the script; the box draws at a size from its height.
class CGUITextBoxModel : public CTextFieldModel {
public:
    CGUITextBoxModel() : CTextFieldModel(200, 30, 24) {}
    virtual ~CGUITextBoxModel() = default;

    void SetCGName(const std::string& name) { Set(m_cgName, name); }
    // Not a look: the view's rebuild does not follow it.
    void SetInputState(bool open) { m_inputState = open; }
    bool GetInputState() const { return m_inputState; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Records before version 5 keep the input state. False at the first
    // field missing; the text is cut to the maximum characters.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    void ReadEX(IEXTreeReader* node);

private:
    bool m_inputState = true;
};

} // namespace partsengine
