/*
 * Fills a default-constructed part model field by field and returns it by value, so each call
 * gives a test a newly built sample.
 */
#pragma once

#include "parts/core/GUIModel.h"

namespace testsupport {

// A part model with every property away from its default (the comment is
// kept only when the test runs in debug mode).
inline partsengine::CGUIModel ModelSample()
{
    partsengine::CGUIModel m;
    m.userValue = 7;
    m.inputEnabled = false;
    m.lookHeld = true;
    m.x = 1.5f;
    m.y = -2.0f;
    m.SetZ(3);
    m.originX = 4;
    m.originY = 5;
    m.originMode = 5;
    m.verticalFlip = true;
    m.horizontalFlip = true;
    m.shown = false;
    m.shownInEditor = false;
    m.messageWindowShowLink = true;
    m.messageWindowEffectLink = true;
    m.alpha = 128;
    m.addColor = {1, 2, 3};
    m.multiplyColor = {250, 251, 252};
    m.drawFilter = 2;
    m.scaleX = 2.0f;
    m.scaleY = 0.5f;
    m.rotationX = 90.0f;
    m.rotationZ = -45.0f;
    // Numbers differ within a group and between groups, here 10 to 13, then 20 to 23 and 30 to 33,
    // so a comparison shows values that landed in the wrong field.
    m.displayArea = {10, 11, 12, 13};
    m.clipEnabled = true;
    m.clip = {20, 21, 22, 23};
    m.margin = {30, 31, 32, 33};
    m.alphaClipperPart = 40;
    m.onCursorShowLink = 41;
    m.scrollXLink = 42;
    m.scrollYLink = 43;
    m.scrollAlphaLink = 44;
    m.checkBoxShowLink = 45;
    m.textureFiltering = 0;
    m.textureAddressing = 1;
    m.mipmap = true;
    m.parentNumber = 50;
    // With two children, ModelRecordOfVersion sizes the tree group at 8 + 4 * 2 = 16 bytes.
    m.EditChildNumbers() = {51, 52};
    m.clickAllowed = true;
    m.onCursorTransparent = true;
    m.drag = true;
    m.swipe = 3;
    m.gazeUpdate = true;
    m.anchors = {true, false, false, true};
    m.pixelHitTest = true;
    m.positionsAreRates = true;
    m.updateLock = 2;
    m.wheelEnabled = true;
    const char* const sounds[] = {"a", "", "on", "say \"hi\""};
    // The model sets the bound, so the list above must hold at least kSoundSlotCount names or the
    // loop reads past its end.
    for (int slot = 0; slot < partsengine::CGUIModel::kSoundSlotCount; ++slot)
        m.SetSoundName(slot, sounds[slot]);
    m.SetComment("c");
    m.textureSuspend = true;
    m.speedUpEnabled = false;
    return m;
}

} // namespace testsupport
