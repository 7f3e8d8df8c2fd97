#pragma once

#include <cstdint>
#include <string_view>

namespace exfile {

// An optional sign, then digits only.
bool IsEXIntegerText(std::string_view text);
// An optional sign, then digits and exactly one ".", anywhere.
bool IsEXDecimalText(std::string_view text);

// A number of the EX text form: int or float, always holding both forms
// (a float's int form truncated toward zero), or none when a text was no
// number. Int arithmetic wraps around at 32 bits.
class CNumeral {
public:
    enum EType : int { kNone = 0, kInt = 1, kFloat = 2 };

    static CNumeral Int(std::int32_t value);
    static CNumeral Float(float value);
    // Integer text (beyond 32 bits it keeps the low 32, as hexadecimal does),
    // decimal text, "true" (1) or "false" (0); anything else is none.
    static CNumeral FromText(std::string_view text);

    int GetType() const { return m_type; }
    std::int32_t GetInt() const { return m_int; }
    float GetFloat() const { return m_float; }
    bool IsFloat() const { return m_type == kFloat; }

    void Negate();
    // The int form's bits inverted; the result is an int.
    void Complement();
    void MakeInt();
    void MakeFloat();
    // A level in decibels turned into a linear factor (a float): 1 at 0 dB
    // and above, 0 at -100 dB and below.
    void ApplyDecibels();

private:
    int m_type = kNone;
    std::int32_t m_int = 0;
    float m_float = 0.0f;
};

// Applies a type word: "int" and "float" convert, anything else (the empty
// word included) leaves the numeral. Always true.
bool ApplyNumeralType(CNumeral& numeral, std::string_view typeWord);

} // namespace exfile
