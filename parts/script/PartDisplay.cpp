/*
 * Connects the script functions that govern how a part is drawn: visibility, colours, scale,
 * rotation, clipping, margins and links to other parts. Fields that need no care use the templates
 * of ModelProperty.h, which store and read a model field as it is. Handlers are written out where
 * a value is limited, several values are set together, or something else has to change with the
 * field. Setters for a missing part do nothing, and getters give the row's fixed answer.
 */
#include "parts/core/GUIComponentList.h"
#include "parts/script/ModelProperty.h"
#include "parts/script/PartsEngineFamilies.h"

#include <algorithm>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using namespace script;
using M = CGUIModel;

// The scene counts how many parts use each clipper; a part changing its
// clipper gives up its use of the old one.
void SetAlphaClipper(CGUIComponent& part, int clipper)
{
    CGUIModel& model = part.EditModel();
    // Setting the same clipper again stops here. Otherwise its use would be released and added
    // back, and the count could fall to zero in between.
    if (model.alphaClipperPart == clipper)
        return;
    CGUIComponentList* list = part.GetList();
    // Runs while the model still holds the old number. Going from clipper 5 to 8 releases 5, adds
    // a use of 8 and then stores 8; storing first would lose the number to release.
    list->ReleaseAlphaClipper(model.alphaClipperPart);
    // Zero and negative numbers add no use, but are still stored below and read back as given.
    if (clipper > 0)
        list->GetAlphaClippers().AddUse(clipper);
    model.alphaClipperPart = clipper;
}

} // namespace

void FillPartDisplay(PartsHandlerTable& h)
{
    h[99] = StoreBool<&M::shown>;
    h[100] = ReadBool<&M::shown>;
    h[101] = StoreBool<&M::shownInEditor>;
    h[102] = ReadBool<&M::shownInEditor>;
    h[103] = StoreBool<&M::messageWindowShowLink>;
    h[104] = ReadBool<&M::messageWindowShowLink>;
    h[105] = StoreBool<&M::messageWindowEffectLink>;
    h[106] = ReadBool<&M::messageWindowEffectLink>;
    h[107] = [](CHLLValue& r, const CHLLArgs& a) {
        // Limits the alpha before it is stored: 300 becomes 255 and -5 becomes 0. The getter can
        // therefore return the stored field without a check of its own.
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().alpha = std::clamp(a[1].GetInt(), 0, 255);
        r.SetVoid();
    };
    h[108] = ReadInt<&M::alpha>;
    h[109] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().SetAddColor(a[1].GetInt(), a[2].GetInt(), a[3].GetInt());
        r.SetVoid();
    };
    // The first pointer picks the colour in the model, the second the channel in that colour.
    h[110] = ReadIntOf<&M::addColor, &SPartsColor::r>;
    h[111] = ReadIntOf<&M::addColor, &SPartsColor::g>;
    h[112] = ReadIntOf<&M::addColor, &SPartsColor::b>;
    h[113] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().SetMultiplyColor(a[1].GetInt(), a[2].GetInt(), a[3].GetInt());
        r.SetVoid();
    };
    h[114] = ReadIntOf<&M::multiplyColor, &SPartsColor::r>;
    h[115] = ReadIntOf<&M::multiplyColor, &SPartsColor::g>;
    h[116] = ReadIntOf<&M::multiplyColor, &SPartsColor::b>;
    // Stored without a range check, unlike the alpha above.
    h[117] = StoreInt<&M::drawFilter>;
    h[118] = ReadInt<&M::drawFilter>;
    h[119] = StoreFloat<&M::scaleX>;
    h[120] = StoreFloat<&M::scaleY>;
    // Without a part the scale reads as 0, not as 1.
    h[121] = ReadFloat<&M::scaleX>;
    h[122] = ReadFloat<&M::scaleY>;
    h[123] = StoreFloat<&M::rotationX>;
    h[124] = StoreFloat<&M::rotationY>;
    h[125] = StoreFloat<&M::rotationZ>;
    h[126] = ReadFloat<&M::rotationX>;
    h[127] = ReadFloat<&M::rotationY>;
    h[128] = ReadFloat<&M::rotationZ>;
    h[129] = StoreBool<&M::clipEnabled>;
    h[130] = ReadBool<&M::clipEnabled>;
    // The clip area is set through the part, not by writing the model's field as the neighbouring
    // setters do; the getters below read the model's clip field.
    h[131] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            part->SetClipArea(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt());
        r.SetVoid();
    };
    h[132] = ReadIntOf<&M::clip, &SPartsRect::x>;
    h[133] = ReadIntOf<&M::clip, &SPartsRect::y>;
    h[134] = ReadIntOf<&M::clip, &SPartsRect::width>;
    h[135] = ReadIntOf<&M::clip, &SPartsRect::height>;
    h[136] = StoreBool<&M::verticalFlip>;
    h[137] = StoreBool<&M::horizontalFlip>;
    h[138] = ReadBool<&M::verticalFlip>;
    h[139] = ReadBool<&M::horizontalFlip>;
    h[140] = [](CHLLValue& r, const CHLLArgs& a) {
        // The four values fill the margin by position, while the getters name its members, so a
        // change to the order of SPartsMargin's fields would swap sides here without a compile
        // error.
        if (CGUIComponent* part = Part(a[0]))
            part->EditModel().margin = {a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()};
        r.SetVoid();
    };
    h[141] = ReadIntOf<&M::margin, &SPartsMargin::left>;
    h[142] = ReadIntOf<&M::margin, &SPartsMargin::top>;
    h[143] = ReadIntOf<&M::margin, &SPartsMargin::right>;
    h[144] = ReadIntOf<&M::margin, &SPartsMargin::bottom>;
    h[145] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0]))
            SetAlphaClipper(*part, a[1].GetInt());
        r.SetVoid();
    };
    // Answers -1 without a part, which a script cannot tell from a part whose stored clipper is
    // -1.
    h[146] = ReadInt<&M::alphaClipperPart, -1>;
    h[147] = [](CHLLValue& r, const CHLLArgs& a) {
        if (CGUIComponent* part = Part(a[0])) {
            // A newly linked part starts hidden and fades in.
            part->EditModel().onCursorShowLink = a[1].GetInt();
            // The reset does not depend on the link having changed, so giving a part the link it
            // already has starts its fade over.
            part->EditModel().onCursorFade = 0.0f;
        }
        r.SetVoid();
    };
    h[148] = ReadInt<&M::onCursorShowLink>;
    h[149] = StoreInt<&M::scrollXLink>;
    h[150] = StoreInt<&M::scrollYLink>;
    h[151] = ReadInt<&M::scrollXLink>;
    h[152] = ReadInt<&M::scrollYLink>;
    h[153] = StoreInt<&M::scrollAlphaLink>;
    h[154] = ReadInt<&M::scrollAlphaLink>;
    h[155] = StoreInt<&M::checkBoxShowLink>;
    h[156] = ReadInt<&M::checkBoxShowLink>;
    h[157] = StoreInt<&M::textureFiltering>;
    // Without a part the filtering reads as 1, while the addressing below reads as 0.
    h[158] = ReadInt<&M::textureFiltering, 1>;
    h[159] = StoreInt<&M::textureAddressing>;
    h[160] = ReadInt<&M::textureAddressing>;
    h[161] = StoreBool<&M::mipmap>;
    h[162] = ReadBool<&M::mipmap>;
}

} // namespace partsengine
