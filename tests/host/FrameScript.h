#pragma once

#include <string>

// Assembler text that host tests put into their scripts to draw frames of
// the parts and read captured pixels back.
namespace hosttest {

// The parts updated, the sprite engine's frame built and drawn, `count`
// times.
inline std::string DrawFrames(int count)
{
    std::string code;
    for (int i = 0; i < count; ++i)
        code += R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "SystemService" "DrawFrame" void POP
)";
    return code;
}

// The view's pixel (x, y) of the captured array in global 0, rows of the
// view's width, printed as "<label> %d".
inline std::string PrintPixel(const std::string& label, int x, int y)
{
    return " S_PUSH \"" + label + " %d\" PUSHGLOBALPAGE PUSH 0 REF PUSH " + std::to_string(y) +
           " CALLHLL \"SystemService\" \"GetViewWidth\" void MUL PUSH " + std::to_string(x) +
           " PLUS REF S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// A call of the "PartsEngine" function whose arguments the text pushes.
inline std::string PartsCall(const std::string& function, const std::string& arguments)
{
    return " " + arguments + " CALLHLL \"PartsEngine\" \"" + function + "\" void\n";
}

// The part moved to (x, y).
inline std::string PlacePart(int part, int x, int y)
{
    return PartsCall("SetPartsPos", "PUSH " + std::to_string(part) + " F_PUSH " + std::to_string(x) + ".0 F_PUSH " +
                                        std::to_string(y) + ".0");
}

// The call's int answer printed as "<label> %d".
inline std::string Print(const std::string& label, const std::string& call)
{
    return " S_PUSH \"" + label + " %d\"" + call + " S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// The game ends and the window's messages flow until it has closed.
inline constexpr const char kEndGame[] = R"( PUSH 0 CALLHLL "system" "Exit" void
pump:
 CALLHLL "system" "Peek" void
 JUMP pump
)";

} // namespace hosttest
