#pragma once

#include <string>

class IEXTreeReader;

namespace partsengine {

// The kinds of part: 0 to 15 are widgets, 16 is a plain part, 17 to 28 the
// sprite kinds a state of a plain part can show. Kind names are those of EX
// text and dumps.
enum EPartsTypeId {
    kPartsButton = 0,
    kPartsCheckBox = 1,
    kPartsVerticalScrollbar = 2,
    kPartsHorizontalScrollbar = 3,
    kPartsTextBox = 4,
    kPartsListBox = 5,
    kPartsComboBox = 6,
    kPartsMultiTextBox = 7,
    kPartsLayoutBox = 8,
    kPartsRadioButtonBox = 9,
    kPartsMessageWindow = 10,
    kPartsSpinBox = 11,
    kPartsPanel = 12,
    kPartsForm = 13,
    kPartsFormGroup = 14,
    kPartsUserComponent = 15,
    kPartsLowLevel = 16,
    kPartsCG = 17,
    kPartsMovie = 28,
    // What a kind name outside the table reads as.
    kPartsUnknown = 29,
};
inline constexpr int kPartsTypeCount = 29;

// A copy of the kind's name; "" outside 0 to 28.
std::string GetPartsTypeName(int id);
// The kind of a name; kPartsUnknown for a name not in the table.
int FindPartsTypeByName(const std::string& name);
// EX data of version 3 and below stored kinds as numbers of an older table:
// below 10 they are the same, from 10 on six higher now.
int MapOldPartsType(int oldKind);
// The kind named in an EX node under the key: by name above version 3, by
// old number otherwise; 0 without a node.
int ReadPartsType(int version, IEXTreeReader* node, const char* key);

} // namespace partsengine
