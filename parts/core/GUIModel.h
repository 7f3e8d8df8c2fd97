#pragma once

#include "foundation/common/SharedValue.h"
#include "parts/core/PartsValues.h"
#include "parts/core/Projection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

struct SPartsMargin {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const SPartsMargin&) const = default;
};

// The properties every part has, whatever it shows: plain data that the
// part reads each frame, with its save-image record and its EX text. Links
// to other parts are plain part numbers (0 for none), resolved by the part
// list when used.
class CGUIModel {
public:
    static constexpr int kSoundSlotCount = 4;
    // The save images this model reads: from the oldest the parts state
    // still loads to the one it writes.
    static constexpr int kOldestVersion = 12;
    static constexpr int kVersion = 40;

    // Part links in EX text are part names.
    using NumberToName = std::function<std::string(int number)>;
    using NameToNumber = std::function<int(const std::string& name)>;

    // The defaults of a new part; its camera is set up for the current view
    // (0 x 0 without one) with the default field of view.
    CGUIModel();
    virtual ~CGUIModel() = default;
    CGUIModel(const CGUIModel&) = default;
    CGUIModel& operator=(const CGUIModel&) = default;
    CGUIModel(CGUIModel&&) = default;
    CGUIModel& operator=(CGUIModel&&) = default;

    // Each channel clamped to 0..255.
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);

    // Moves the number to the end of the children (appends it when absent).
    void AppendChildNumber(int number);
    // The first occurrence; nothing when absent.
    void RemoveChildNumber(int number);
    // Nothing when the number is not a child; a position below the count
    // moves it there (negative counts as 0), any other to the end.
    void MoveChildNumber(int number, int position);
    // In drawing order.
    const std::vector<std::int32_t>& GetChildNumbers() const { return m_childNumbers; }
    // The numbers to change in place.
    std::vector<std::int32_t>& EditChildNumbers();

    // A layer's input order follows every part's Z and child numbers: their
    // setters, an assignment of the model and its loads tell the keys'
    // epoch (CZSortData::GetKeysEpoch) that the keys a tree gives may have
    // changed.
    std::int32_t GetZ() const { return m_z; }
    void SetZ(std::int32_t z);

    // Kept only in debug mode; otherwise the comment becomes empty.
    void SetComment(std::string_view text);
    const std::string& GetComment() const { return m_texts.Get().comment; }

    // The newest record.
    void Save(fileimage::CFileImageMaker& maker) const;
    // A record of the parts-state version (kOldestVersion and above);
    // fields older records lack keep their values or take the defaults
    // the record's age implies. False, changing nothing, when the record
    // is short or the version too old.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // The same read straight into the model, for a part that is let go of
    // when its load fails: a short record leaves the model half read.
    bool LoadInPlace(int version, fileimage::CFileImageAnalyser& reader);

    // Appends one "key = value" line per property, each starting with the
    // prefix and ending with "\r\n". Always true.
    bool WriteEXText(std::string_view prefix, std::string& out, const NumberToName& nameOf) const;
    // Reads the properties of an EX node: a missing key reads as 0 (an
    // empty text), except that the two flags that default on read as 1.
    // Always true; a null node reads as all missing.
    bool ReadEX(IEXTreeReader* node, const NameToNumber& numberOf);

    // What the frame update reads of every part comes first, on as few
    // cache lines as it takes; what it never reads comes last.

    // 0 updated every frame, 1 once more (then 2), any other value never.
    std::int32_t updateLock = 0;
    // The draw pass reads these three of every part.
    std::int32_t alpha = 255;
    bool shown = true;
    bool shownInEditor = true;
    bool speedUpEnabled = true;
    bool messageWindowShowLink = false;
    bool messageWindowEffectLink = false;
    bool clickAllowed = false;
    // While on, input does not change the look of a plain part.
    bool lookHeld = false;
    bool mipmap = false;
    bool gazeUpdate = false;
    bool clipEnabled = false;
    bool positionsAreRates = false;
    bool verticalFlip = false;
    bool horizontalFlip = false;
    std::array<bool, 4> anchors{};
    // What the input step and a button's frame read of every part.
    // Off: the part takes no input.
    bool inputEnabled = true;
    bool onCursorTransparent = false;
    bool pixelHitTest = false;
    // 0 none, 1 any direction, 2 vertical, 3 horizontal, 4 never starts one.
    std::int32_t swipe = 0;

private:
    // With the values the frame reads: see GetSoundNamesTag.
    std::uint64_t m_soundNamesTag = 0;
    // Beside the Z and the parent: a resting part's update reads all three.
    std::vector<std::int32_t> m_childNumbers;
    std::int32_t m_z = 0;

public:
    std::int32_t parentNumber = 0;
    // Beside the links and the position: a layout box reads all of them of
    // each child.
    SPartsMargin margin;
    std::int32_t onCursorShowLink = 0;
    std::int32_t scrollXLink = 0;
    std::int32_t scrollYLink = 0;
    std::int32_t scrollAlphaLink = 0;
    std::int32_t checkBoxShowLink = 0;
    std::int32_t alphaClipperPart = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    // 1-9: which point of the part's rectangle the position names, left to
    // right, then top to bottom.
    std::int32_t originMode = 1;
    // Kept by the part update for the on-cursor show link; not saved.
    float onCursorFade = 0.0f;
    SPartsColor addColor{0, 0, 0};
    SPartsColor multiplyColor{255, 255, 255};
    // 0: the parent's.
    std::int32_t drawFilter = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Degrees.
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    SPartsRect displayArea;
    std::int32_t textureFiltering = 1;
    std::int32_t textureAddressing = 0;
    std::int32_t userValue = -1;
    // Off: the filtered parts-state save leaves the part and its subtree out.
    bool savable = true;
    bool drag = false;
    bool wheelEnabled = false;
    bool textureSuspend = false;
    SPartsRect clip;
    // Not saved. Nearly every model keeps the view's camera of when it was
    // made, which they share.
    common::TSharedValue<CProjection> projection;

    // Slots 2 and 3 are the on-cursor and click sounds.
    const std::array<std::string, kSoundSlotCount>& GetSoundNames() const { return m_texts.Get().soundNames; }
    // Nothing for a slot outside 0 to 3; an equal name is left as it is.
    void SetSoundName(int slot, std::string_view name);
    // Names the sound names: two models whose tags are equal hold the same
    // names (a copy keeps its original's tag, every change takes a tag no
    // model has had). 0 for the names of a new model, all empty.
    std::uint64_t GetSoundNamesTag() const { return m_soundNamesTag; }

private:
    bool LoadFields(int version, fileimage::CFileImageAnalyser& reader);
    // The fields of the record's first, fixed-size stretch, up to the
    // parent number, in record order, each handed to the visitor's Field
    // (and Skip for the bytes older versions have there): a reader fills
    // the model from them, a sizer counts them and a writer writes them.
    template <class Model, class Fields>
    static void FixedFields(int version, Model& model, Fields& fields);
    // The newest record's fields in order, for a sizer and a writer.
    template <class Fields>
    void NewestRecordFields(Fields& fields) const;

    // Gives the sound names a tag of their own after a change.
    void NewSoundNamesTag();

    // Assigned over, a model may hold another Z and other children.
    struct SAssignedKeys {
        SAssignedKeys() = default;
        SAssignedKeys(const SAssignedKeys&) = default;
        SAssignedKeys& operator=(const SAssignedKeys&);
    };

    // Nearly every part's are empty: those models hold no texts of their own.
    struct STexts {
        std::array<std::string, kSoundSlotCount> soundNames;
        std::string comment;
    };
    common::TSharedValue<STexts> m_texts;
    [[no_unique_address, maybe_unused]] SAssignedKeys m_assignedKeys;
};

} // namespace partsengine
