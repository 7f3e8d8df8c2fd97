#pragma once

#include <string>

// An uncounted text out-parameter: the caller owns it, the callee sets it.
class IString {
public:
    virtual const char* Get() = 0;
    virtual void Set(const char* text) = 0;
    virtual ~IString() = default;
};

namespace common {

class CStringWrapper : public IString {
public:
    CStringWrapper() = default;
    explicit CStringWrapper(std::string text) : m_text(std::move(text)) {}

    const char* Get() override { return m_text.c_str(); }
    void Set(const char* text) override { m_text = text ? text : ""; }

    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

} // namespace common
