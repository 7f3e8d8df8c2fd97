#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace graphengined3d11 {

// The result of one compilation through the outside compiler.
class CShaderImage {
public:
    // source ends with its zero byte. False when the compiler is not loaded,
    // refuses, or gives no code; the compiler's error text is then kept.
    bool Compile(const std::vector<char>& source, const char* entryPoint, const char* profile);

    const std::vector<std::uint8_t>& GetCode() const { return m_code; }
    const std::string& GetError() const { return m_error; }

private:
    std::vector<std::uint8_t> m_code;
    std::string m_error;
};

} // namespace graphengined3d11
