#pragma once

#include "parts/widgets/LabelledWidgetModel.h"

#include <array>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class IAddConstructionPartsProcess;

// The properties of a button: those every labelled widget has (200 x 30,
// black text in the middle) and the names of its CG and Flat pictures.
// Values from saves, EX text and scripts are kept as they come.
class CGUIButtonModel : public CLabelledWidgetModel {
public:
    // The pictures of the states normal, cursor on, pressed, and disabled.
    enum EPicture { kNormal = 0, kOnCursor = 1, kDown = 2, kDisabled = 3, kPictureCount = 4 };
    // The pictures a button holds at once, one in each of its states 1 to 3.
    static constexpr int kStatePictures = 3;

    CGUIButtonModel();

    // Also derives the four picture names (all empty for an empty name).
    void SetCGName(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    const std::string& GetCGPictureName(EPicture picture) const { return m_cgPictures[picture]; }
    void SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_flatName; }
    const std::string& GetFlatPictureName(EPicture picture) const { return m_flatPictures[picture]; }
    // The painters of a widget that owns this button, which keeps them
    // alive; null for the plain look's own. Not saved.
    void SetPainters(IAddConstructionPartsProcess* normal, IAddConstructionPartsProcess* onCursor,
                     IAddConstructionPartsProcess* pressed, IAddConstructionPartsProcess* disabled);
    IAddConstructionPartsProcess* GetPainter(EPicture picture) const { return m_painters[picture]; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early (the fields read so far may be
    // kept); version 1 records have no Flat name. Marks the model changed.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // One line per property, each starting with the indent. Always true.
    bool WriteEX(const std::string& indent, std::string& out) const;
    // A missing key reads as 0 or an empty text (so a button without its
    // enabled key is disabled). Marks the model changed.
    void ReadEX(IEXTreeReader* node);

private:
    std::string m_cgName;
    std::array<std::string, kPictureCount> m_cgPictures;
    std::string m_flatName;
    std::array<std::string, kPictureCount> m_flatPictures;
    std::array<IAddConstructionPartsProcess*, kPictureCount> m_painters{};
};

// The four picture names of a base name: the name and each state's suffix;
// all four empty for an empty name.
std::array<std::string, 4> MakeStatePictureNames(const std::string& name);

} // namespace partsengine
