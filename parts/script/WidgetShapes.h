#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// What the widget families share: each reaches its widget through the
// controller stack's accessor of its kind (which creates the part, or
// replaces another kind's view with a new one of defaults, and answers null
// below 1), then calls one operation of the widget's view or model with the
// arguments after the part number, read as that operation's parameters.
// Without a widget the function answers the default of its result's type.
namespace partsengine::script {

using WidgetAccessor = CGUIView* (CGUIControllerStack::*)(int);

template <class View, WidgetAccessor Accessor>
View* WidgetView(const tarnvm::CHLLArg& number)
{
    return static_cast<View*>((MainStack().*Accessor)(number.GetInt()));
}

template <class View, WidgetAccessor Accessor>
auto WidgetModel(const tarnvm::CHLLArg& number) -> decltype(&std::declval<View&>().GetModel())
{
    View* view = WidgetView<View, Accessor>(number);
    return view ? &view->GetModel() : nullptr;
}

namespace widgetshapes {

template <class T>
std::remove_cvref_t<T> Read(const tarnvm::CHLLArg& argument)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return argument.GetBool();
    else if constexpr (std::is_same_v<U, float>)
        return argument.GetFloat();
    else if constexpr (std::is_same_v<U, std::string>)
        return argument.GetString();
    else {
        static_assert(std::is_same_v<U, int> || std::is_same_v<U, std::int32_t>);
        return argument.GetInt();
    }
}

template <class T>
void Answer(tarnvm::CHLLValue& result, const T& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        result.SetBool(value);
    else if constexpr (std::is_same_v<U, float>)
        result.SetFloat(value);
    else if constexpr (std::is_same_v<U, std::string>)
        SetString(result, value);
    else
        result.SetInt(value);
}

template <class T>
void AnswerDefault(tarnvm::CHLLValue& result)
{
    if constexpr (std::is_void_v<T>)
        result.SetVoid();
    else
        Answer(result, std::remove_cvref_t<T>{});
}

template <class M>
struct Operation;
template <class C, class R, class... A>
struct Operation<R (C::*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Operation<R (C::*)(A...) const> : Operation<R (C::*)(A...)> {};

template <auto Method, class Target, std::size_t... I>
void Invoke(tarnvm::CHLLValue& result, Target& target, const tarnvm::CHLLArgs& a, std::index_sequence<I...>)
{
    using Op = Operation<decltype(Method)>;
    if constexpr (std::is_void_v<typename Op::Result>) {
        (target.*Method)(Read<std::tuple_element_t<I, typename Op::Arguments>>(a[I + 1])...);
        result.SetVoid();
    } else {
        Answer(result, (target.*Method)(Read<std::tuple_element_t<I, typename Op::Arguments>>(a[I + 1])...));
    }
}

} // namespace widgetshapes

// One operation of what Reach finds for the part number (a view or its
// model): a setter, a getter, or an operation such as a check state.
template <auto Reach, auto Method>
void WidgetCall(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    using Op = widgetshapes::Operation<decltype(Method)>;
    auto* target = Reach(a[0]);
    if (!target) {
        widgetshapes::AnswerDefault<typename Op::Result>(result);
        return;
    }
    widgetshapes::Invoke<Method>(result, *target, a,
                                 std::make_index_sequence<std::tuple_size_v<typename Op::Arguments>>{});
}

// A plain field of a model that has no setter of its own: stored when it
// differs, marking the model changed (Marks false: stored, never marked).
template <auto Reach, auto Field, bool Marks = true>
void WidgetStore(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    if (auto* model = Reach(a[0])) {
        auto& field = model->*Field;
        const auto value = widgetshapes::Read<decltype(field)>(a[1]);
        if (field != value) {
            field = value;
            if constexpr (Marks)
                model->SetChanged();
        }
    }
    result.SetVoid();
}

template <auto Reach, auto Field>
void WidgetRead(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    using T = std::remove_cvref_t<decltype(Reach(a[0])->*Field)>;
    auto* model = Reach(a[0]);
    widgetshapes::Answer(result, model ? model->*Field : T{});
}

// The ten values of a font, colours clamped, into the model's text
// property (or the one Setter names: a combo box keeps two fonts).
template <auto Reach, auto Setter = nullptr>
void WidgetSetFont(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    if (auto* model = Reach(a[0])) {
        if constexpr (std::is_null_pointer_v<decltype(Setter)>)
            model->SetTextProperty(ReadFont(a, 1));
        else
            (model->*Setter)(ReadFont(a, 1));
    }
    result.SetVoid();
}

// The stored font through ten references; when one of them names no slot
// of its kind the function stops before it reaches (or creates) the part.
template <auto Reach, auto Getter = nullptr>
void WidgetGetFont(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    result.SetVoid();
    if (!FontReferencesResolve(a, 1))
        return;
    if (auto* model = Reach(a[0])) {
        if constexpr (std::is_null_pointer_v<decltype(Getter)>)
            WriteFont(a, 1, model->GetTextProperty());
        else
            WriteFont(a, 1, (model->*Getter)());
    }
}

// One channel of a colour of a record the target answers (a text field's
// four colours).
template <auto Reach, auto Record, auto Colour, auto Channel>
void WidgetReadChannel(tarnvm::CHLLValue& result, const tarnvm::CHLLArgs& a)
{
    auto* target = Reach(a[0]);
    result.SetInt(target ? ((target->*Record)().*Colour).*Channel : 0);
}

} // namespace partsengine::script
