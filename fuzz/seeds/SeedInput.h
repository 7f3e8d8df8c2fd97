#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace fuzzseeds {

// Lays out an input that libFuzzer's FuzzedDataProvider takes apart into
// the given values. The provider reads byte runs and strings from the front
// and numbers from the back (the most significant byte last in the input);
// calls made here in the order the target makes its calls give the bytes
// that answer them.
class CSeedInput {
public:
    // ConsumeIntegralInRange<T>(min, max) answering value.
    template <class T>
    CSeedInput& Integral(T value, T min, T max)
    {
        const std::uint64_t range = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
        const std::uint64_t offset = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(min);
        int bytes = 0;
        while (bytes < static_cast<int>(sizeof(T)) && (range >> (8 * bytes)) > 0)
            ++bytes;
        for (int i = bytes - 1; i >= 0; --i)
            m_back.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
        return *this;
    }
    // ConsumeIntegral<T>() answering value.
    template <class T>
    CSeedInput& Integral(T value)
    {
        return Integral<T>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    CSeedInput& Bool(bool value) { return Integral<std::uint8_t>(value ? 1 : 0); }
    // ConsumeBytes(n) or ConsumeRemainingBytes() answering bytes.
    CSeedInput& Bytes(const std::vector<std::uint8_t>& bytes)
    {
        m_front.insert(m_front.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The size and the bytes of ConsumeBytes(ConsumeIntegralInRange<size_t>(0, max)).
    CSeedInput& SizedBytes(const std::vector<std::uint8_t>& bytes, std::size_t max)
    {
        return Integral<std::size_t>(bytes.size(), 0, max).Bytes(bytes);
    }
    // ConsumeRandomLengthString(max) answering text (shorter than max):
    // backslashes doubled, then a backslash and another byte end it.
    CSeedInput& String(const std::string& text)
    {
        for (const char c : text) {
            m_front.push_back(static_cast<std::uint8_t>(c));
            if (c == '\\')
                m_front.push_back('\\');
        }
        m_front.push_back('\\');
        m_front.push_back('.');
        return *this;
    }

    std::vector<std::uint8_t> Take() const
    {
        std::vector<std::uint8_t> input = m_front;
        input.insert(input.end(), m_back.rbegin(), m_back.rend());
        return input;
    }

private:
    std::vector<std::uint8_t> m_front;
    // In the order the provider takes them.
    std::vector<std::uint8_t> m_back;
};

} // namespace fuzzseeds
