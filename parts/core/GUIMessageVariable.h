#pragma once

#include <cstdint>
#include <string>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// One value of a GUI message as the script reads it; only the field of its
// kind means something.
class CGUIMessageVariable {
public:
    enum EKind : std::int32_t { kInt = 1, kFloat = 2, kBool = 3, kString = 4 };

    CGUIMessageVariable() = default;
    virtual ~CGUIMessageVariable() = default;
    CGUIMessageVariable(const CGUIMessageVariable&) = default;
    CGUIMessageVariable& operator=(const CGUIMessageVariable&) = default;

    static CGUIMessageVariable Int(std::int32_t value);
    static CGUIMessageVariable Float(float value);
    static CGUIMessageVariable Bool(bool value);
    static CGUIMessageVariable String(std::string value);

    std::int32_t GetKind() const { return m_kind; }
    std::int32_t GetInt() const { return m_int; }
    float GetFloat() const { return m_float; }
    bool GetBool() const { return m_bool; }
    const std::string& GetString() const { return m_string; }

    // The kind, then the value of that kind (int32, float bits, one byte,
    // NUL-terminated text); a kind of no value writes nothing more.
    void Save(fileimage::CFileImageMaker& maker) const;
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::int32_t m_kind = kInt;
    std::int32_t m_int = 0;
    float m_float = 0.0f;
    bool m_bool = false;
    std::string m_string;
};

} // namespace partsengine
