/*
 * Gives a graphic key and an emitter a table of named fields each, and turns the value of a field
 * into text. A caller walks the span from GraphicKeyFields or EmitterFields, then writes through
 * the reference a row hands out or calls Format on the row. The accessor in a row returns an
 * untyped pointer, so the kind beside it alone decides which type the memory is read as, and the
 * two must agree in every row. Each table exists once and is shared by all callers.
 */
#include "tools/flat/FlatFieldTable.h"

#include <cstdio>

namespace flattool {

// Picks the typed accessor by kind and prints what it refers to: a float of 12.5 gives 12.5, a set
// flag gives 1, and the text tex comes back between double quotes. The body relies on the row
// being right, since a wrong kind would read the field as another type.
template <class T>
std::string SField<T>::Format(const T& record) const
{
    // One accessor serves setting and printing; printing writes nothing.
    T& r = const_cast<T&>(record);
    // The longest result of %.9g for a float has 15 characters, as in -1.17549435e-38, so 32 bytes
    // hold it with its closing zero.
    char text[32];
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case EFieldKind::Float:
        // Nine significant digits are enough to read any finite float back as the same value; six
        // are not. 0.1f prints as 0.100000001, while 12.5f stays 12.5 because %g drops trailing
        // zeros.
        std::snprintf(text, sizeof text, "%.9g", double(Float(r)));
        return text;
    case EFieldKind::Int:
        return std::to_string(Int(r));
    case EFieldKind::Flag:
        return Flag(r) ? "1" : "0";
    case EFieldKind::Text:
        // The quotes keep an empty text visible, as two quotes with nothing between them, and show
        // blanks at either end.
        return "\"" + Text(r) + "\"";
    }
    // Reached only when kind holds none of the four enumerators. The result is then wholly empty,
    // unlike that of an empty Text field, which still has its quotes.
    return {};
}

// Format is defined in this source file and not in the header, so other files can link only to the
// record types instantiated here. A table for a further record type needs its own line, or the
// link fails on Format.
template struct SField<partsengine::CFlatKeyDataGraphic>;
template struct SField<partsengine::SFlatEmitterValues>;

// Has a row for each value that WriteGraphicKey stores, but in another order: the area comes
// before the rotations here and after alpha there, and multiply comes before add. Rows can
// therefore be moved without changing the stored format; only the order in which a caller walks
// them changes.
std::span<const SField<partsengine::CFlatKeyDataGraphic>> GraphicKeyFields()
{
    using T = partsengine::CFlatKeyDataGraphic;
    // The array has to be static because the returned span only points at it. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer in SField. The
    // compiler cannot check a kind against its member behind void*, so a new row must pair Float
    // with float, Int with int32, Flag with bool and Text with std::string.
    static const SField<T> kFields[] = {
        {"PositionX", EFieldKind::Float, [](T& k) -> void* { return &k.positionX; }},
        {"PositionY", EFieldKind::Float, [](T& k) -> void* { return &k.positionY; }},
        {"ScaleX", EFieldKind::Float, [](T& k) -> void* { return &k.scaleX; }},
        {"ScaleY", EFieldKind::Float, [](T& k) -> void* { return &k.scaleY; }},
        {"AreaX", EFieldKind::Int, [](T& k) -> void* { return &k.areaX; }},
        {"AreaY", EFieldKind::Int, [](T& k) -> void* { return &k.areaY; }},
        {"AreaWidth", EFieldKind::Int, [](T& k) -> void* { return &k.areaWidth; }},
        {"AreaHeight", EFieldKind::Int, [](T& k) -> void* { return &k.areaHeight; }},
        {"RotationX", EFieldKind::Float, [](T& k) -> void* { return &k.rotationX; }},
        {"RotationY", EFieldKind::Float, [](T& k) -> void* { return &k.rotationY; }},
        {"RotationZ", EFieldKind::Float, [](T& k) -> void* { return &k.rotationZ; }},
        {"OriginX", EFieldKind::Int, [](T& k) -> void* { return &k.originX; }},
        {"OriginY", EFieldKind::Int, [](T& k) -> void* { return &k.originY; }},
        {"OriginMode", EFieldKind::Int, [](T& k) -> void* { return &k.originMode; }},
        {"ReverseTopBottom", EFieldKind::Flag, [](T& k) -> void* { return &k.reverseTopBottom; }},
        {"ReverseLeftRight", EFieldKind::Flag, [](T& k) -> void* { return &k.reverseLeftRight; }},
        {"MultiplyRed", EFieldKind::Int, [](T& k) -> void* { return &k.multiplyRed; }},
        {"MultiplyGreen", EFieldKind::Int, [](T& k) -> void* { return &k.multiplyGreen; }},
        {"MultiplyBlue", EFieldKind::Int, [](T& k) -> void* { return &k.multiplyBlue; }},
        {"AddRed", EFieldKind::Int, [](T& k) -> void* { return &k.addRed; }},
        {"AddGreen", EFieldKind::Int, [](T& k) -> void* { return &k.addGreen; }},
        {"AddBlue", EFieldKind::Int, [](T& k) -> void* { return &k.addBlue; }},
        {"DrawFilter", EFieldKind::Int, [](T& k) -> void* { return &k.drawFilter; }},
        {"TextureFilter", EFieldKind::Int, [](T& k) -> void* { return &k.textureFilter; }},
        {"Alpha", EFieldKind::Int, [](T& k) -> void* { return &k.alpha; }},
    };
    // The span takes its length from the array, so an added row needs no count changed elsewhere.
    return kFields;
}

// Follows the order in which WriteEmitterPayload stores an emitter at its fullest. The rows know
// nothing of versions: SpeedJitter can be set on any record, yet it reaches a payload only from
// kVersionEmitterLinks on. DrawFilter is a name in both tables, so a name identifies a field only
// together with its record type.
std::span<const SField<partsengine::SFlatEmitterValues>> EmitterFields()
{
    using T = partsengine::SFlatEmitterValues;
    // A jittered range is flattened into four rows, start, start jitter, end and end jitter, whose
    // accessors reach into the nested struct: ScaleXEnd is scaleX.end. A new range therefore takes
    // four rows, and one left out could be neither set nor printed by way of this table.
    static const SField<T> kFields[] = {
        {"Item", EFieldKind::Text, [](T& e) -> void* { return &e.particleItem; }},
        {"OriginPosition", EFieldKind::Int, [](T& e) -> void* { return &e.originPosition; }},
        {"EmissionShape", EFieldKind::Int, [](T& e) -> void* { return &e.emissionShape; }},
        {"ShapeSize1", EFieldKind::Float, [](T& e) -> void* { return &e.shapeSize1; }},
        {"ShapeSize2", EFieldKind::Float, [](T& e) -> void* { return &e.shapeSize2; }},
        {"ParticleCount", EFieldKind::Int, [](T& e) -> void* { return &e.particleCount; }},
        {"Life", EFieldKind::Int, [](T& e) -> void* { return &e.life; }},
        {"ScaleStart", EFieldKind::Float, [](T& e) -> void* { return &e.scale.start; }},
        {"ScaleStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scale.startJitter; }},
        {"ScaleEnd", EFieldKind::Float, [](T& e) -> void* { return &e.scale.end; }},
        {"ScaleEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scale.endJitter; }},
        {"ScaleXStart", EFieldKind::Float, [](T& e) -> void* { return &e.scaleX.start; }},
        {"ScaleXStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scaleX.startJitter; }},
        {"ScaleXEnd", EFieldKind::Float, [](T& e) -> void* { return &e.scaleX.end; }},
        {"ScaleXEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scaleX.endJitter; }},
        {"ScaleYStart", EFieldKind::Float, [](T& e) -> void* { return &e.scaleY.start; }},
        {"ScaleYStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scaleY.startJitter; }},
        {"ScaleYEnd", EFieldKind::Float, [](T& e) -> void* { return &e.scaleY.end; }},
        {"ScaleYEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.scaleY.endJitter; }},
        {"SameScaleJitter", EFieldKind::Flag, [](T& e) -> void* { return &e.sameScaleJitter; }},
        {"DirectionType", EFieldKind::Int, [](T& e) -> void* { return &e.directionType; }},
        {"DirectionX", EFieldKind::Float, [](T& e) -> void* { return &e.directionX; }},
        {"DirectionY", EFieldKind::Float, [](T& e) -> void* { return &e.directionY; }},
        {"DirectionZ", EFieldKind::Float, [](T& e) -> void* { return &e.directionZ; }},
        {"Spread", EFieldKind::Float, [](T& e) -> void* { return &e.spread; }},
        {"FollowMode", EFieldKind::Int, [](T& e) -> void* { return &e.followMode; }},
        {"PositionLink", EFieldKind::Int, [](T& e) -> void* { return &e.positionLink; }},
        {"OriginLink", EFieldKind::Int, [](T& e) -> void* { return &e.originLink; }},
        {"AlphaLink", EFieldKind::Int, [](T& e) -> void* { return &e.alphaLink; }},
        {"RotationLink", EFieldKind::Int, [](T& e) -> void* { return &e.rotationLink; }},
        {"ScaleLink", EFieldKind::Int, [](T& e) -> void* { return &e.scaleLink; }},
        {"AddColorLink", EFieldKind::Int, [](T& e) -> void* { return &e.addColorLink; }},
        {"MultiplyColorLink", EFieldKind::Int, [](T& e) -> void* { return &e.multiplyColorLink; }},
        {"DrawFilterLink", EFieldKind::Int, [](T& e) -> void* { return &e.drawFilterLink; }},
        {"ReverseLeftRightLink", EFieldKind::Int, [](T& e) -> void* { return &e.reverseLeftRightLink; }},
        {"ReverseTopBottomLink", EFieldKind::Int, [](T& e) -> void* { return &e.reverseTopBottomLink; }},
        {"Speed", EFieldKind::Float, [](T& e) -> void* { return &e.speed; }},
        {"Acceleration", EFieldKind::Float, [](T& e) -> void* { return &e.acceleration; }},
        {"ExtraDistance", EFieldKind::Float, [](T& e) -> void* { return &e.extraDistance; }},
        {"ExtraDistanceExponent", EFieldKind::Float, [](T& e) -> void* { return &e.extraDistanceExponent; }},
        {"SpeedJitter", EFieldKind::Float, [](T& e) -> void* { return &e.speedJitter; }},
        {"Gravity", EFieldKind::Flag, [](T& e) -> void* { return &e.gravity; }},
        {"Mass", EFieldKind::Float, [](T& e) -> void* { return &e.mass; }},
        {"AirResistance", EFieldKind::Float, [](T& e) -> void* { return &e.airResistance; }},
        {"TurnToDirection", EFieldKind::Flag, [](T& e) -> void* { return &e.turnToDirection; }},
        {"RotationXStart", EFieldKind::Float, [](T& e) -> void* { return &e.rotationX.start; }},
        {"RotationXStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationX.startJitter; }},
        {"RotationXEnd", EFieldKind::Float, [](T& e) -> void* { return &e.rotationX.end; }},
        {"RotationXEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationX.endJitter; }},
        {"RotationYStart", EFieldKind::Float, [](T& e) -> void* { return &e.rotationY.start; }},
        {"RotationYStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationY.startJitter; }},
        {"RotationYEnd", EFieldKind::Float, [](T& e) -> void* { return &e.rotationY.end; }},
        {"RotationYEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationY.endJitter; }},
        {"RotationZStart", EFieldKind::Float, [](T& e) -> void* { return &e.rotationZ.start; }},
        {"RotationZStartJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationZ.startJitter; }},
        {"RotationZEnd", EFieldKind::Float, [](T& e) -> void* { return &e.rotationZ.end; }},
        {"RotationZEndJitter", EFieldKind::Float, [](T& e) -> void* { return &e.rotationZ.endJitter; }},
        {"SameRotationJitter", EFieldKind::Flag, [](T& e) -> void* { return &e.sameRotationJitter; }},
        {"FadeIn", EFieldKind::Int, [](T& e) -> void* { return &e.fadeIn; }},
        {"FadeOut", EFieldKind::Int, [](T& e) -> void* { return &e.fadeOut; }},
        {"DrawFilter", EFieldKind::Int, [](T& e) -> void* { return &e.drawFilter; }},
        {"RandomSeed", EFieldKind::Int, [](T& e) -> void* { return &e.randomSeed; }},
        {"PathType", EFieldKind::Int, [](T& e) -> void* { return &e.pathType; }},
        {"TargetX", EFieldKind::Float, [](T& e) -> void* { return &e.targetX; }},
        {"TargetY", EFieldKind::Float, [](T& e) -> void* { return &e.targetY; }},
        {"TargetZ", EFieldKind::Float, [](T& e) -> void* { return &e.targetZ; }},
        {"MaskImage", EFieldKind::Text, [](T& e) -> void* { return &e.maskImage; }},
    };
    return kFields;
}

} // namespace flattool
