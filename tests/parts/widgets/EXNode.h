#pragma once

#include "data/exfile/EXReaderCreators.h"
#include "foundation/common/EXReader.h"

#include <string>

namespace widgettest {

// An EX tree "part" whose lines are the text; the reader lives as long as
// the holder.
class CEXNode {
public:
    explicit CEXNode(const std::string& cp932Lines)
    {
        const std::string text = "part\r\n" + cp932Lines;
        m_reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    }
    ~CEXNode()
    {
        if (m_reader)
            m_reader->Release();
    }
    CEXNode(const CEXNode&) = delete;
    CEXNode& operator=(const CEXNode&) = delete;
    IEXTreeReader* Node() const { return m_reader ? m_reader->GetTree("part") : nullptr; }

private:
    IEXReader* m_reader = nullptr;
};

} // namespace widgettest
