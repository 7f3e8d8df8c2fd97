#pragma once

#include "platform/TextFont.h"

#include <memory>
#include <string>

namespace win32only {

// A font made from a face name and a character height, as the text
// renderers ask for one. Setting the fields does nothing until Create.
class CFont {
public:
    void SetFaceName(const std::string& name) { m_faceName = name; }
    // The character height in pixels (the em, without internal leading).
    void SetHeight(int height) { m_height = height; }
    void SetWeight(int weight) { m_weight = weight; }

    const std::string& GetFaceName() const { return m_faceName; }
    int GetHeight() const { return m_height; }
    int GetWeight() const { return m_weight; }

    // Drops a previous font and makes one from the fields (the face name
    // cut to 31 bytes); false when no font results.
    bool Create();
    void Delete() { m_font.reset(); }
    // Null until Create succeeded.
    const platform::CTextFont* GetHandle() const { return m_font.get(); }

private:
    std::string m_faceName;
    int m_height = 0;
    int m_weight = 400;
    std::unique_ptr<platform::CTextFont> m_font;
};

} // namespace win32only
