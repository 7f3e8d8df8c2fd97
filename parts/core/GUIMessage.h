#pragma once

#include "parts/core/GUIMessageVariable.h"

#include <cstdint>
#include <vector>

namespace partsengine {

class IEventArgs;
class IEventSender;

// One event as the script reads it from its queue.
class CGUIMessage {
public:
    CGUIMessage() = default;
    // The sender's part number and user value (0 and -1 without a sender or
    // for a sender that is no part), the type and the record's values.
    CGUIMessage(IEventSender* sender, const IEventArgs& args);
    virtual ~CGUIMessage() = default;
    // Becomes the message of that event, keeping the room of its values.
    void Assign(IEventSender* sender, const IEventArgs& args);

    std::int32_t GetSenderNumber() const { return m_senderNumber; }
    std::int32_t GetSenderUserValue() const { return m_senderUserValue; }
    std::int32_t GetType() const { return m_type; }
    const std::vector<CGUIMessageVariable>& GetValues() const { return m_values; }

    // Number, user value, type, value count, then each value.
    void Save(fileimage::CFileImageMaker& maker) const;
    // A negative value count reads as none; one the remaining bytes cannot
    // hold fails before anything is sized.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::int32_t m_senderNumber = 0;
    std::int32_t m_senderUserValue = -1;
    std::int32_t m_type = 0;
    std::vector<CGUIMessageVariable> m_values;
};

} // namespace partsengine
