#pragma once

#include "data/exfile/DefineData.h"
#include "foundation/common/EXReaderInterface.h"

#include <vector>

namespace exfile {

// The elements of an EX array, or the cells of one table row: unnamed
// definitions of any type, in order.
class CDefineDataArray final : public IEXArrayReader {
public:
    CDefineDataArray() = default;
    ~CDefineDataArray() = default;
    CDefineDataArray(CDefineDataArray&&) noexcept = default;
    CDefineDataArray& operator=(CDefineDataArray&&) noexcept = default;

    // A new element of type 0 at the end. The reference lasts until the next
    // element is added.
    CDefineData& AddElement(int line) { return m_elements.emplace_back(std::string_view(), line); }
    // Null outside 0 .. count - 1.
    const CDefineData* At(int index) const;
    CDefineData* At(int index);
    const std::vector<CDefineData>& GetElements() const { return m_elements; }
    void Reserve(std::size_t count) { m_elements.reserve(count); }
    int Size() const { return static_cast<int>(m_elements.size()); }

    int GetType(int index) override;
    bool Exists(int index) override;
    int GetCount() override { return Size(); }
    int GetInt(int index, int defaultValue) override;
    float GetFloat(int index, float defaultValue) override;
    void GetString(IString* out, int index, const char* defaultValue) override;

private:
    std::vector<CDefineData> m_elements;
};

} // namespace exfile
