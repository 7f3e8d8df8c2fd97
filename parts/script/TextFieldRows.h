#pragma once

#include "parts/script/PartsEngineLibrary.h"
#include "parts/script/WidgetShapes.h"
#include "parts/widgets/textedit/TextFieldModel.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// The rows that the one-line and the multi-line text box number alike, and
// the colour rows that the spin box numbers as they do.
namespace partsengine::script {

template <auto Data>
using ReachedModel = std::remove_pointer_t<decltype(Data(std::declval<const tarnvm::CHLLArg&>()))>;

// One colour: its setter, then its red, green and blue getters.
template <auto Data, auto Setter, STextFieldColor STextFieldColors::*Colour>
void FillTextFieldColour(PartsHandlerTable& h, std::size_t first)
{
    constexpr auto Colours = &ReachedModel<Data>::GetColors;
    h[first] = WidgetCall<Data, Setter>;
    h[first + 1] = WidgetReadChannel<Data, Colours, Colour, &STextFieldColor::r>;
    h[first + 2] = WidgetReadChannel<Data, Colours, Colour, &STextFieldColor::g>;
    h[first + 3] = WidgetReadChannel<Data, Colours, Colour, &STextFieldColor::b>;
}

// The four colours of the plain look from `first` on: background,
// read-only background, frame, selection.
template <auto Data>
void FillTextFieldColours(PartsHandlerTable& h, std::size_t first)
{
    using Model = ReachedModel<Data>;
    FillTextFieldColour<Data, &Model::SetBackgroundColor, &STextFieldColors::background>(h, first);
    FillTextFieldColour<Data, &Model::SetReadOnlyBackgroundColor, &STextFieldColors::readOnlyBackground>(h,
                                                                                                         first + 4);
    FillTextFieldColour<Data, &Model::SetFrameColor, &STextFieldColors::frame>(h, first + 8);
    FillTextFieldColour<Data, &Model::SetSelectionColor, &STextFieldColors::selection>(h, first + 12);
}

// From `first` on: size, font, read-only flag, text, maximum characters
// and the four colours (25 rows).
template <auto Data>
void FillTextFieldRows(PartsHandlerTable& h, std::size_t first)
{
    using Model = ReachedModel<Data>;
    h[first] = WidgetCall<Data, &Model::SetSize>;
    h[first + 1] = WidgetSetFont<Data>;
    h[first + 2] = WidgetGetFont<Data>;
    h[first + 3] = WidgetCall<Data, &Model::SetReadOnly>;
    h[first + 4] = WidgetCall<Data, &Model::IsReadOnly>;
    h[first + 5] = WidgetCall<Data, &Model::SetText>;
    h[first + 6] = WidgetCall<Data, &Model::GetText>;
    h[first + 7] = WidgetCall<Data, &Model::SetMaxChars>;
    h[first + 8] = WidgetCall<Data, &Model::GetMaxChars>;
    FillTextFieldColours<Data>(h, first + 9);
}

} // namespace partsengine::script
