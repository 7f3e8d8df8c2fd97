/*
 * Fills the script table's rows 721 to 729 and 770 to 787 with handlers for detection areas,
 * construction sprites, 3D layers and movies. A handler written out here first looks up the
 * sprite, view or player of one state, whose number is the highest argument it reads, and a failed
 * lookup comes back as null. The script then gets false, 0, -1 or no result, and output arguments
 * stay untouched. Construction commands cross the script boundary as three typed arrays:
 * ReadCommand unpacks them for row 776 and WriteCommand packs them for row 777. Both rely on
 * IntFields, so the slot order is the same in each direction.
 */
#include "foundation/common/StringWrapper.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "images/apeg/ApegPlayer.h"
#include "parts/core/GUIPartsView.h"
#include "parts/script/PartsEngineFamilies.h"
#include "parts/script/PlainPartAccess.h"
#include "parts/sprites/3DLayerSprite.h"
#include "parts/sprites/CGDetectionSprite.h"
#include "parts/sprites/MovieSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <array>

namespace partsengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using tarnvm::IVMArray;
using namespace script;

using Rectangle = SStateSprite<CRectangleDetectionSprite, kSpriteRectangleDetection>;
using Detection = SStateSprite<CCGDetectionSprite, kSpriteCGDetection>;
using Construction = SStateSprite<CConstructionSprite, kSpriteConstruction>;
using Layer = SStateSprite<C3DLayerSprite, kSprite3DLayer>;
using Movie = SStateSprite<CMovieSprite, kSpriteMovie>;

// The state's movie player (argument 1 the state); null without one.
apeg::CApegPlayer* Player(const CHLLArgs& a, std::size_t stateArgument)
{
    // A missing sprite and a sprite without a player both come out as null, so callers need one
    // test. Row 785 has to tell the two apart and therefore does not use this function.
    const CMovieSprite* sprite = Movie::Of(a, stateArgument);
    return sprite ? sprite->GetPlayer() : nullptr;
}

// A construction command as scripts exchange it: 32 ints, 2 floats and 2
// strings.
constexpr int kCommandInts = 32;
// The font's weight, then its edge weight.
constexpr int kCommandFloats = 2;
// The text, then the CG name.
constexpr int kCommandStrings = 2;

// Filled by CommandArrays. The pointers may be used only after it has answered true, because any
// of them can be null until then.
struct SCommandArrays {
    IVMArray* ints;
    IVMArray* floats;
    IVMArray* strings;
};

// The three arrays from argument `first` on, each of its element kind;
// false when any is missing or of another kind.
bool CommandArrays(const CHLLArgs& a, std::size_t first, SCommandArrays& arrays)
{
    // Row 776 passes 1 and so reads arguments 1 to 3; row 777 passes 2 and reads 2 to 4.
    arrays = {TypedArray(a[first], tarnvm::typecode::Int), TypedArray(a[first + 1], tarnvm::typecode::Float),
              TypedArray(a[first + 2], tarnvm::typecode::String)};
    return arrays.ints && arrays.floats && arrays.strings;
}

// The fields of a command in the order of the int array.
std::array<int*, kCommandInts> IntFields(CConstructionProcess& p)
{
    // The position in this list is the script's index: 0 is the command, 22 the font type, 31 the
    // blur. The null entries 24 to 30 have no plain int behind them: 24 to 26 are the font colour,
    // 27 to 29 the edge colour and 30 the whole flag, and both callers handle these by hand. The
    // pointers lead into p and are valid only as long as it lives.
    return {&p.command,           &p.interpolation,     &p.source.x,           &p.source.y,
            &p.source.width,      &p.source.height,     &p.destination.x,      &p.destination.y,
            &p.destination.x2,    &p.destination.y2,    &p.destination.width,  &p.destination.height,
            &p.color1.red,        &p.color1.green,      &p.color1.blue,        &p.color1.alpha,
            &p.color2.red,        &p.color2.green,      &p.color2.blue,        &p.color2.alpha,
            &p.characterSpacing,  &p.lineSpacing,       &p.font.fontType,      &p.font.size,
            nullptr,              nullptr,              nullptr,               nullptr,
            nullptr,              nullptr,              nullptr,               &p.blur};
}

// The lengths are checked before anything is stored, so a false answer leaves the process as it
// was.
bool ReadCommand(const SCommandArrays& arrays, CConstructionProcess& process)
{
    // Longer arrays are accepted and their further elements ignored. This check must stay ahead of
    // the element reads below, which have no bounds test of their own.
    if (arrays.ints->GetCount() < kCommandInts || arrays.floats->GetCount() < kCommandFloats ||
        arrays.strings->GetCount() < kCommandStrings)
        return false;
    // Kept as a whole, since the slots without a field are needed again after the loop.
    int values[kCommandInts];
    for (int i = 0; i < kCommandInts; ++i)
        values[i] = *arrays.ints->GetIntPtr(i);
    const auto fields = IntFields(process);
    for (int i = 0; i < kCommandInts; ++i) {
        // Slots 22 and 23 are stored here and passed once more below, where the whole font is
        // replaced.
        if (fields[std::size_t(i)])
            *fields[std::size_t(i)] = values[i];
    }
    // The font's colours are clamped and opaque, as every font from a
    // script is.
    process.font = textsurface::CTextSurfaceProperty(
        values[22], values[23], values[24], values[25], values[26], *arrays.floats->GetFloatPtr(0),
        *arrays.floats->GetFloatPtr(1), values[27], values[28], values[29]);
    // Any value but 0 counts as true; WriteCommand gives back 1, so a 5 sent in returns as 1.
    process.whole = values[30] != 0;
    // A null string element is read as empty text.
    IString* text = arrays.strings->GetString(0);
    IString* cgName = arrays.strings->GetString(1);
    process.text = text ? text->Get() : "";
    process.cgName = cgName ? cgName->Get() : "";
    return true;
}

// Grows a short array to its command length and writes the command in.
bool WriteCommand(const SCommandArrays& arrays, const CConstructionProcess& command)
{
    // IntFields hands out writable pointers, so it needs a copy of the const command.
    CConstructionProcess process = command;
    const auto fields = IntFields(process);
    int values[kCommandInts];
    // Slots without a field start as 0 and are overwritten just below, so no element is left
    // unset.
    for (int i = 0; i < kCommandInts; ++i)
        values[i] = fields[std::size_t(i)] ? *fields[std::size_t(i)] : 0;
    const SColor& color = process.font.color;
    const SColor& edge = process.font.edgeColor;
    // These indices must match the ones ReadCommand passes to the font's constructor: red of the
    // font at 24, blue of the edge at 29.
    values[24] = color.r, values[25] = color.g, values[26] = color.b;
    values[27] = edge.r, values[28] = edge.g, values[29] = edge.b;
    values[30] = process.whole ? 1 : 0;
    // Only a shorter array is resized. One of 40 ints stays at 40, and its elements from 32 on are
    // not touched.
    const auto grow = [](IVMArray* array, int count) { return array->GetCount() >= count || array->Realloc(count); };
    // All three arrays must be long enough before the first element is written, so a failed resize
    // never leaves half a command. An array that was already grown by then stays grown.
    if (!grow(arrays.ints, kCommandInts) || !grow(arrays.floats, kCommandFloats) ||
        !grow(arrays.strings, kCommandStrings))
        return false;
    for (int i = 0; i < kCommandInts; ++i)
        arrays.ints->SetInt(i, values[i]);
    // The same order in which ReadCommand takes the floats and strings.
    arrays.floats->SetFloat(0, process.font.weight);
    arrays.floats->SetFloat(1, process.font.edgeWeight);
    arrays.strings->SetString(0, process.text.c_str());
    arrays.strings->SetString(1, process.cgName.c_str());
    return true;
}

// Rows 721 to 725 serve the rectangle sprite, 726 to 729 the CG one.
void FillDetection(PartsHandlerTable& h)
{
    h[721] = [](CHLLValue& r, const CHLLArgs& a) {
        CRectangleDetectionSprite* sprite = Rectangle::Of(a, 3);
        if (sprite)
            sprite->SetRectangle(float(a[1].GetInt()), float(a[2].GetInt()));
        r.SetBool(sprite != nullptr);
    };
    h[722] = [](CHLLValue& r, const CHLLArgs& a) {
        // The corners come as x and y pairs: corner 0 from arguments 1 and 2, corner 3 from 7 and
        // 8, with the state after them at 9.
        if (CRectangleDetectionSprite* sprite = Rectangle::Of(a, 9)) {
            SScreenPoint corners[4];
            for (std::size_t i = 0; i < 4; ++i)
                corners[i] = {float(a[1 + 2 * i].GetInt()), float(a[2 + 2 * i].GetInt())};
            sprite->SetQuadrilateral(corners);
        }
        r.SetVoid();
    };
    h[723] = [](CHLLValue& r, const CHLLArgs& a) {
        // Left unset, because it is read only after the view has answered true. Otherwise the
        // script's eight variables keep their values.
        int corners[8];
        CGUIPartsView* view = StateView(a, 9);
        if (view && view->GetDetectionQuad(corners, a[9].GetInt())) {
            for (std::size_t i = 0; i < 8; ++i)
                WriteInt(a[1 + i], corners[i]);
        }
        r.SetVoid();
    };
    // No changed flag: the sprite draws nothing.
    h[724] = Rectangle::AreaSetter<&CRectangleDetectionSprite::SetArea>;
    h[725] = Rectangle::Area<&CRectangleDetectionSprite::GetArea>;
    h[726] = [](CHLLValue& r, const CHLLArgs& a) {
        // False stands both for a state without this sprite and for a CG that SetCG did not take.
        CCGDetectionSprite* sprite = Detection::Of(a, 2);
        r.SetBool(sprite && sprite->SetCG(a[1].GetString()));
    };
    h[727] = GetViewName<&CGUIPartsView::GetCGDetectionName>;
    h[728] = Detection::AreaSetter<&CCGDetectionSprite::SetArea>;
    h[729] = Detection::Area<&CCGDetectionSprite::GetArea>;
}

// Commands are gathered with 776, counted with 775, read back with 777 and dropped with 770; 771
// and 772 are the two ways to build from them.
void FillConstruction(PartsHandlerTable& h)
{
    h[770] = [](CHLLValue& r, const CHLLArgs& a) {
        CConstructionSprite* sprite = Construction::Of(a, 1);
        if (sprite)
            sprite->ClearProcesses();
        r.SetBool(sprite != nullptr);
    };
    h[771] = [](CHLLValue& r, const CHLLArgs& a) {
        CConstructionSprite* sprite = Construction::Of(a, 1);
        r.SetBool(sprite && sprite->Build());
    };
    h[772] = [](CHLLValue& r, const CHLLArgs& a) {
        CConstructionSprite* sprite = Construction::Of(a, 1);
        r.SetBool(sprite && sprite->BuildOnWorker());
    };
    // Negative values are refused, keeping the area, and still answer true.
    h[773] = [](CHLLValue& r, const CHLLArgs& a) {
        // The view's methods take the state's number themselves, so argument 5 serves the lookup
        // and then the call.
        CGUIPartsView* view = StateView(a, 5);
        r.SetBool(view && view->SetConstructionSurfaceArea(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(),
                                                           a[4].GetInt(), a[5].GetInt()));
    };
    h[774] = Construction::Area<&CConstructionSprite::GetArea>;
    h[775] = [](CHLLValue& r, const CHLLArgs& a) {
        const CConstructionSprite* sprite = Construction::Of(a, 1);
        // A missing sprite and an empty program both answer 0.
        r.SetInt(sprite ? sprite->GetProgram().GetCount() : 0);
    };
    // Arrays shorter than a command, or of another element kind, add
    // nothing.
    h[776] = [](CHLLValue& r, const CHLLArgs& a) {
        SCommandArrays arrays{};
        CConstructionProcess process;
        // The sprite is tested first, then the kinds of the arrays, then their lengths. The order
        // matters, since ReadCommand uses the array pointers without a null test.
        CConstructionSprite* sprite = Construction::Of(a, 4);
        if (sprite && CommandArrays(a, 1, arrays) && ReadCommand(arrays, process))
            sprite->AddProcess(process);
        r.SetVoid();
    };
    // Short arrays of the right kinds are grown; any of another kind gets
    // nothing written.
    h[777] = [](CHLLValue& r, const CHLLArgs& a) {
        SCommandArrays arrays{};
        CConstructionProcess process;
        CGUIPartsView* view = StateView(a, 5);
        // The command is fetched before the arrays are looked at, so an index the view refuses
        // leaves them at their old length.
        if (view && view->GetConstructionProcess(a[1].GetInt(), process, a[5].GetInt()) &&
            CommandArrays(a, 2, arrays))
            WriteCommand(arrays, process);
        r.SetVoid();
    };
}

// The layer rows 778 to 780 work on the sprite itself; of the movie rows, 781 and 782 use the
// sprite and 783 to 787 its player.
void FillLayerAndMovie(PartsHandlerTable& h)
{
    h[778] = [](CHLLValue& r, const CHLLArgs& a) {
        C3DLayerSprite* sprite = Layer::Of(a, 1);
        r.SetBool(sprite && sprite->CreatePlugin());
    };
    h[779] = [](CHLLValue& r, const CHLLArgs& a) {
        const C3DLayerSprite* sprite = Layer::Of(a, 1);
        // -1 rather than 0 marks a state without the sprite.
        r.SetInt(sprite ? sprite->GetPluginIndex() : -1);
    };
    h[780] = [](CHLLValue& r, const CHLLArgs& a) {
        C3DLayerSprite* sprite = Layer::Of(a, 1);
        r.SetBool(sprite && sprite->ReleasePlugin());
    };
    h[781] = [](CHLLValue& r, const CHLLArgs& a) {
        // The name is argument 1 and five ints follow at 2 to 6, which puts the state at 7.
        CMovieSprite* sprite = Movie::Of(a, 7);
        r.SetBool(sprite && sprite->Open(a[1].GetString(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt(),
                                         a[5].GetInt(), a[6].GetInt()));
    };
    h[782] = [](CHLLValue& r, const CHLLArgs& a) {
        CMovieSprite* sprite = Movie::Of(a, 1);
        r.SetBool(sprite && sprite->Stop());
    };
    h[783] = [](CHLLValue& r, const CHLLArgs& a) {
        apeg::CApegPlayer* player = Player(a, 2);
        r.SetBool(player && player->Play(a[1].GetInt()));
    };
    h[784] = [](CHLLValue& r, const CHLLArgs& a) {
        // Without a player the seek is dropped, and the script gets no sign of it.
        if (apeg::CApegPlayer* player = Player(a, 2))
            player->Seek(a[1].GetInt());
        r.SetVoid();
    };
    // A state without a player has nothing left to play.
    h[785] = [](CHLLValue& r, const CHLLArgs& a) {
        // A missing sprite answers false, unlike a sprite without a player.
        const CMovieSprite* sprite = Movie::Of(a, 1);
        r.SetBool(sprite && (!sprite->GetPlayer() || sprite->GetPlayer()->IsEnd()));
    };
    h[786] = [](CHLLValue& r, const CHLLArgs& a) {
        const apeg::CApegPlayer* player = Player(a, 1);
        r.SetInt(player ? player->GetHeader().duration : 0);
    };
    h[787] = [](CHLLValue& r, const CHLLArgs& a) {
        apeg::CApegPlayer* player = Player(a, 1);
        // 0 is also the answer without a player, so it does not prove that one exists.
        r.SetInt(player ? player->GetTime() : 0);
    };
}

} // namespace

// The three helpers write separate rows, so their order is free. Rows are set by index, not
// appended: the table must already reach 787.
void FillPlainPartOtherKinds(PartsHandlerTable& h)
{
    FillDetection(h);
    FillConstruction(h);
    FillLayerAndMovie(h);
}

} // namespace partsengine
