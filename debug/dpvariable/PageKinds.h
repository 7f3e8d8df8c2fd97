#pragma once

namespace dpvariable::pagekind {

// Page kinds as the machine's debug views give them; -1 is no page.
inline constexpr int Global = 0;
inline constexpr int Local = 1;
inline constexpr int String = 2;
inline constexpr int Array = 3;
inline constexpr int Struct = 4;
inline constexpr int Delegate = 5;

} // namespace dpvariable::pagekind
