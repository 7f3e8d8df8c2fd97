#pragma once

#include "parts/widgets/LabelledWidgetModel.h"

#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The properties of a check box: those every labelled widget has (a 16 x
// 16 box, white text at the left in the middle), whether it is checked,
// button mode, and the base names of its CG and Flat pictures with their
// overrides.
class CGUICheckBoxModel : public CLabelledWidgetModel {
public:
    // The pictures of the states normal, cursor on, pressed, and disabled;
    // each comes checked and unchecked.
    enum EPicture { kNormal = 0, kOnCursor = 1, kDown = 2, kDisabled = 3, kPictureCount = 4 };

    CGUICheckBoxModel();

    // The check state itself changes through the view, which tells the
    // observers; loads and EX reads store it directly.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    void SetCGName(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    void SetOverrideCGName(const std::string& name);
    const std::string& GetOverrideCGName() const { return m_overrideCGName; }
    void SetOverrideCheckedCGName(const std::string& name);
    const std::string& GetOverrideCheckedCGName() const { return m_overrideCheckedCGName; }
    void SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_flatName; }
    void SetOverrideFlatName(const std::string& name);
    const std::string& GetOverrideFlatName() const { return m_overrideFlatName; }
    void SetOverrideCheckedFlatName(const std::string& name);
    const std::string& GetOverrideCheckedFlatName() const { return m_overrideCheckedFlatName; }
    void SetButtonMode(bool on);
    bool IsButtonMode() const { return m_buttonMode; }

    // A picture's name: its base (the override when set) and the state's
    // suffix; empty while the CG (Flat) name is empty.
    std::string GetCGPictureName(EPicture picture) const;
    std::string GetCheckedCGPictureName(EPicture picture) const;
    std::string GetFlatPictureName(EPicture picture) const;
    std::string GetCheckedFlatPictureName(EPicture picture) const;

    // Always true; every field, whatever the version.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early. Records below version 16 have
    // no enabled byte, below 37 no overrides, below 2 no Flat name.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // A missing key reads as its default: an enabled, unchecked 16 x 16
    // box with white text at position 4.
    void ReadEX(IEXTreeReader* node);

private:
    bool m_checked = false;
    std::string m_cgName;
    std::string m_overrideCGName;
    std::string m_overrideCheckedCGName;
    std::string m_flatName;
    std::string m_overrideFlatName;
    std::string m_overrideCheckedFlatName;
    bool m_buttonMode = false;
};

} // namespace partsengine
