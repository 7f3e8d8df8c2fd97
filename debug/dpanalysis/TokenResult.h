#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dpanalysis {

class CDebugVM;

// A script type as the debugger sees it: the machine's code, the struct,
// delegate, enum or interface name, and for arrays and element references
// the element type.
struct SValueType {
    std::int32_t code = -1;
    std::string name;
    std::vector<SValueType> subTypes;

    bool operator==(const SValueType&) const = default;
};

// The value of a watch expression or of one variable, with where it lives.
// A struct's members and an array's elements are read from the machine
// only when something asks for them, so that a condition on one element of
// a large array reads that element alone; the machine must stay stopped
// while a result with unread children is in use.
class CTokenResult {
public:
    enum EOrigin : std::int32_t { Global = 0, Local = 1, Constant = 2, Member = 3 };

    static CTokenResult Invalid() { return {}; }
    static CTokenResult MakeInt(std::int32_t value);
    static CTokenResult MakeFloat(float value);
    static CTokenResult MakeBool(bool value);
    static CTokenResult MakeString(std::string value);

    // Type families by code.
    static bool IsIntLikeCode(std::int32_t code);
    static bool IsBoolCode(std::int32_t code);
    static bool IsFloatCode(std::int32_t code);
    static bool IsStringCode(std::int32_t code);
    // References of one slot pair: a page and a slot index.
    static bool IsSlotReferenceCode(std::int32_t code);
    static bool IsReferenceCode(std::int32_t code);

    bool IsIntLike() const { return IsIntLikeCode(type.code); }
    bool IsBool() const { return IsBoolCode(type.code); }
    bool IsIntLikeOrBool() const { return IsIntLike() || IsBool(); }
    bool IsFloat() const { return IsFloatCode(type.code); }
    bool IsString() const { return IsStringCode(type.code); }

    // The conversions the operators use.
    std::int32_t GetInt() const;
    float GetFloat() const;
    std::string ToText() const;

    // Children are read on demand; the struct and array forms of a read
    // leave them pending here.
    void SetPendingChildren(CDebugVM* context, std::int32_t depth);
    // A child read already (an element reference's one element).
    void AddChild(CTokenResult child) { m_children.push_back(std::move(child)); }
    bool HasPendingChildren() const { return m_context != nullptr; }
    // Every child, read now when still pending.
    const std::vector<CTokenResult>& Children() const;
    // A copy of child i; false outside the children.
    bool ChildAt(int index, CTokenResult& out) const;
    // A copy of the first child of that name; false when there is none.
    bool ChildNamed(const std::string& childName, CTokenResult& out) const;

    // The operations of the expression operators. The integer forms run in
    // 32-bit two's complement; a result the machine could not have (a
    // division by zero, the most negative int divided by -1) is invalid.
    static CTokenResult Add(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Subtract(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Multiply(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Divide(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Modulus(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult LeftShift(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult RightShift(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Less(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult LessEqual(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Greater(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult GreaterEqual(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult Equal(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult NotEqual(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult BitAnd(const CTokenResult& a, const CTokenResult& b);
    // Exclusive or.
    static CTokenResult BitNot(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult BitOr(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult LogicalAnd(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult LogicalOr(const CTokenResult& a, const CTokenResult& b);
    static CTokenResult LogicalNot(const CTokenResult& a);
    static CTokenResult Plus(const CTokenResult& a);
    static CTokenResult Negate(const CTokenResult& a);
    static CTokenResult Complement(const CTokenResult& a);
    // The casts, by the target's variable type code (10, 11, 12, 47).
    static CTokenResult Cast(std::int32_t target, const CTokenResult& a);
    // Whether a (of a reference type) and b name the same variable; false
    // when the two cannot be compared.
    static bool SameReference(const CTokenResult& a, const CTokenResult& b, bool& same);

    std::int32_t origin = Global;
    SValueType type;
    std::string name;
    std::int32_t page = -1;
    std::int32_t slot = -1;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool valid = false;

private:
    void ReadPendingChildren() const;

    mutable std::vector<CTokenResult> m_children;
    mutable CDebugVM* m_context = nullptr;
    std::int32_t m_depth = 0;
};

} // namespace dpanalysis
