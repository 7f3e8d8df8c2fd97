#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarnvm {

// A text that few of the records holding it have: empty, it takes one
// pointer and no memory of its own. Copies are deep.
class CRareString {
public:
    CRareString() = default;
    CRareString(const CRareString& other) : m_text(other.m_text ? std::make_unique<std::string>(*other.m_text) : nullptr)
    {
    }
    CRareString& operator=(const CRareString& other)
    {
        if (this != &other)
            *this = CRareString(other);
        return *this;
    }
    CRareString(CRareString&&) noexcept = default;
    CRareString& operator=(CRareString&&) noexcept = default;

    const std::string& Get() const { return m_text ? *m_text : Empty(); }
    bool IsEmpty() const { return !m_text || m_text->empty(); }
    void Set(std::string_view text)
    {
        if (text.empty())
            m_text.reset();
        else if (m_text)
            m_text->assign(text);
        else
            m_text = std::make_unique<std::string>(text);
    }
    // The text to change in place (made, empty, when there is none).
    std::string& Edit()
    {
        if (!m_text)
            m_text = std::make_unique<std::string>();
        return *m_text;
    }

private:
    static const std::string& Empty()
    {
        static const std::string empty;
        return empty;
    }

    std::unique_ptr<std::string> m_text;
};

} // namespace tarnvm
