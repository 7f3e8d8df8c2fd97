// The part model's EX text: the writer and the reader of its properties.
#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/core/GUIModel.h"
#include "parts/core/GUIModelKeys.h"

namespace partsengine {

using namespace modelkeys;

namespace {

// A flag of EX text: on only for 1.
bool Flag(int value)
{
    return value == 1;
}

} // namespace

// Each property goes out through a CEXLineWriter holding the prefix and the output text. The keys,
// and the order of the elements inside each bracketed array, are the contract with ReadEX, which
// picks array elements by index, so a change to either must be made in both methods. The parent
// and child numbers, userValue, savable, inputEnabled and lookHeld have no key here, and ReadEX
// leaves them as they are.
bool CGUIModel::WriteEXText(std::string_view prefix, std::string& out, const NumberToName& nameOf) const
{
    CEXLineWriter w(prefix, out);
    // Number 0 is passed to nameOf like any other, so the callback has to cope with "no part".
    // Without a callback every link is written as an empty text, which ReadEX turns back into 0.
    const auto link = [&](const char* key, int number) { w.Text(key, nameOf ? nameOf(number) : std::string()); };
    // Z travels as the third element of the position, not under a key of its own.
    w.Line(kKeyPosition, FormatString("[%f, %f, %d]", x, y, m_z));
    w.Line(kKeyOrigin, FormatString("[%d, %d]", originX, originY));
    w.Int(kKeyOriginMode, originMode);
    // A bool becomes 0 or 1 here, the two values that Flag tells apart on the way back.
    w.Int(kKeyVerticalFlip, verticalFlip);
    w.Int(kKeyHorizontalFlip, horizontalFlip);
    w.Int(kKeyShown, shown);
    w.Int(kKeyShownInEditor, shownInEditor);
    w.Int(kKeyMessageWindowShowLink, messageWindowShowLink);
    w.Int(kKeyMessageWindowEffectLink, messageWindowEffectLink);
    w.Int(kKeyAlpha, alpha);
    w.Line(kKeyAddColor, FormatString("[%d, %d, %d]", addColor.r, addColor.g, addColor.b));
    w.Line(kKeyMultiplyColor, FormatString("[%d, %d, %d]", multiplyColor.r, multiplyColor.g, multiplyColor.b));
    w.Int(kKeyDrawFilter, drawFilter);
    w.Line(kKeyScale, FormatString("[%f, %f]", scaleX, scaleY));
    w.Line(kKeyRotation, FormatString("[%f, %f, %f]", rotationX, rotationY, rotationZ));
    w.Line(kKeyDisplayArea, FormatString("[%d, %d, %d, %d]", displayArea.x, displayArea.y, displayArea.width,
                                         displayArea.height));
    // The enable flag leads, so the rectangle sits at indices 1 to 4 and not at 0 to 3 as in the
    // display area.
    w.Line(kKeyClip, FormatString("[%d, %d, %d, %d, %d]", clipEnabled, clip.x, clip.y, clip.width, clip.height));
    w.Line(kKeyMargin, FormatString("[%d, %d, %d, %d]", margin.left, margin.top, margin.right, margin.bottom));
    link(kKeyAlphaClipper, alphaClipperPart);
    link(kKeyOnCursorShowLink, onCursorShowLink);
    link(kKeyScrollXLink, scrollXLink);
    link(kKeyScrollYLink, scrollYLink);
    link(kKeyScrollAlphaLink, scrollAlphaLink);
    link(kKeyCheckBoxShowLink, checkBoxShowLink);
    w.Int(kKeyTextureFiltering, textureFiltering);
    w.Int(kKeyTextureAddressing, textureAddressing);
    w.Int(kKeyMipmap, mipmap);
    w.Int(kKeyClickAllowed, clickAllowed);
    w.Int(kKeyOnCursorTransparent, onCursorTransparent);
    w.Int(kKeyDrag, drag);
    w.Int(kKeySwipe, swipe);
    w.Int(kKeyGazeUpdate, gazeUpdate);
    w.Line(kKeyAnchors, FormatString("[%d, %d, %d, %d]", anchors[0], anchors[1], anchors[2], anchors[3]));
    w.Int(kKeyPixelHitTest, pixelHitTest);
    // Only slots 2 and 3 have keys. The names in slots 0 and 1 are not part of the EX text, and
    // reading leaves them untouched.
    w.Text(kKeyOnCursorSound, GetSoundNames()[2]);
    w.Text(kKeyClickSound, GetSoundNames()[3]);
    w.Int(kKeyPositionsAreRates, positionsAreRates);
    w.Int(kKeyUpdateLock, updateLock);
    w.Int(kKeyWheelEnabled, wheelEnabled);
    w.Text(kKeyComment, GetComment());
    w.Int(kKeyTextureSuspend, textureSuspend);
    w.Int(kKeySpeedUpEnabled, speedUpEnabled);
    return true;
}

// Overwrites the model property by property, in the writer's order. A missing key does not keep
// the constructor's default: without their keys alpha becomes 0, both scales 0, originMode 0 and
// shown off, so a node has to carry every property that matters.
bool CGUIModel::ReadEX(IEXTreeReader* node, const NameToNumber& numberOf)
{
    const common::CEXTreeReader tree(node);
    const auto number = [&](const char* key) { return tree.GetInt(key, 0); };
    const auto flag = [&](const char* key) { return Flag(tree.GetInt(key, 0)); };
    const auto array = [&](const char* key) { return common::CEXArrayReader(tree.GetArray(key)); };
    // An empty name means no link and never reaches numberOf. Without a callback every link reads
    // as 0.
    const auto link = [&](const char* key) {
        const std::string name = tree.GetString(key, "");
        return !name.empty() && numberOf ? numberOf(name) : 0;
    };
    const auto color = [&](const char* key) {
        const common::CEXArrayReader values = array(key);
        return SPartsColor{values.GetInt(0, 0), values.GetInt(1, 0), values.GetInt(2, 0)};
    };

    const common::CEXArrayReader position = array(kKeyPosition);
    x = position.GetFloat(0, 0.0f);
    y = position.GetFloat(1, 0.0f);
    // Goes through the setter because the keys' epoch has to hear of a new Z; writing m_z directly
    // would leave the input order unaware of it.
    SetZ(position.GetInt(2, 0));
    const common::CEXArrayReader origin = array(kKeyOrigin);
    originX = origin.GetInt(0, 0);
    originY = origin.GetInt(1, 0);
    originMode = number(kKeyOriginMode);
    verticalFlip = flag(kKeyVerticalFlip);
    horizontalFlip = flag(kKeyHorizontalFlip);
    shown = flag(kKeyShown);
    // Read with a default of 1, unlike shown just above, which goes off when its key is missing.
    shownInEditor = Flag(tree.GetInt(kKeyShownInEditor, 1));
    messageWindowShowLink = flag(kKeyMessageWindowShowLink);
    messageWindowEffectLink = flag(kKeyMessageWindowEffectLink);
    alpha = number(kKeyAlpha);
    addColor = color(kKeyAddColor);
    multiplyColor = color(kKeyMultiplyColor);
    drawFilter = number(kKeyDrawFilter);
    const common::CEXArrayReader scale = array(kKeyScale);
    scaleX = scale.GetFloat(0, 0.0f);
    scaleY = scale.GetFloat(1, 0.0f);
    const common::CEXArrayReader rotation = array(kKeyRotation);
    rotationX = rotation.GetFloat(0, 0.0f);
    rotationY = rotation.GetFloat(1, 0.0f);
    rotationZ = rotation.GetFloat(2, 0.0f);
    const common::CEXArrayReader area = array(kKeyDisplayArea);
    displayArea = {area.GetInt(0, 0), area.GetInt(1, 0), area.GetInt(2, 0), area.GetInt(3, 0)};
    const common::CEXArrayReader clipValues = array(kKeyClip);
    // Any nonzero value turns clipping on, whereas the flags read through Flag need exactly 1: a
    // leading 2 here enables the clip, while a mipmap of 2 reads as off.
    clipEnabled = clipValues.GetInt(0, 0) != 0;
    clip = {clipValues.GetInt(1, 0), clipValues.GetInt(2, 0), clipValues.GetInt(3, 0), clipValues.GetInt(4, 0)};
    const common::CEXArrayReader margins = array(kKeyMargin);
    margin = {margins.GetInt(0, 0), margins.GetInt(1, 0), margins.GetInt(2, 0), margins.GetInt(3, 0)};
    alphaClipperPart = link(kKeyAlphaClipper);
    onCursorShowLink = link(kKeyOnCursorShowLink);
    scrollXLink = link(kKeyScrollXLink);
    scrollYLink = link(kKeyScrollYLink);
    scrollAlphaLink = link(kKeyScrollAlphaLink);
    checkBoxShowLink = link(kKeyCheckBoxShowLink);
    textureFiltering = number(kKeyTextureFiltering);
    textureAddressing = number(kKeyTextureAddressing);
    mipmap = flag(kKeyMipmap);
    clickAllowed = flag(kKeyClickAllowed);
    onCursorTransparent = flag(kKeyOnCursorTransparent);
    drag = flag(kKeyDrag);
    swipe = number(kKeySwipe);
    gazeUpdate = flag(kKeyGazeUpdate);
    const common::CEXArrayReader anchorValues = array(kKeyAnchors);
    // Elements the array lacks read as 0, so [1, 1] sets the first two anchors and clears the
    // other two.
    for (int i = 0; i < static_cast<int>(anchors.size()); ++i)
        anchors[i] = Flag(anchorValues.GetInt(i, 0));
    pixelHitTest = flag(kKeyPixelHitTest);
    // The setter leaves an equal name alone, so reading the same text again does not give the
    // names a new tag.
    SetSoundName(2, tree.GetString(kKeyOnCursorSound, ""));
    SetSoundName(3, tree.GetString(kKeyClickSound, ""));
    positionsAreRates = flag(kKeyPositionsAreRates);
    updateLock = number(kKeyUpdateLock);
    wheelEnabled = flag(kKeyWheelEnabled);
    // Outside debug mode SetComment drops the text, so the comment ends up empty whatever the node
    // holds.
    SetComment(tree.GetString(kKeyComment, ""));
    textureSuspend = flag(kKeyTextureSuspend);
    // The second flag that stays on when its key is missing.
    speedUpEnabled = Flag(tree.GetInt(kKeySpeedUpEnabled, 1));
    return true;
}

} // namespace partsengine
