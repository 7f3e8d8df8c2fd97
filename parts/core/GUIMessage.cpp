/*
 * Turns an event into a message the script can read, and writes and reads that message as a flat
 * record. The constructor fills its message through Assign, so new and reused messages are set up
 * alike. Save and Load must keep the same field order, with the value count just ahead of the
 * values.
 */
#include "parts/core/GUIMessage.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EventArgs.h"

namespace partsengine {

namespace {
// The least a saved value takes: its kind.
constexpr std::size_t kLeastValueSize = 4;
} // namespace

CGUIMessage::CGUIMessage(IEventSender* sender, const IEventArgs& args)
{
    Assign(sender, args);
}

void CGUIMessage::Assign(IEventSender* sender, const IEventArgs& args)
{
    m_senderNumber = sender ? sender->GetEventPartNumber() : 0;
    m_senderUserValue = sender ? sender->GetEventUserValue() : -1;
    m_type = args.GetType();
    // Without this, the values of a reused message's former event could stay in front of the new
    // ones.
    m_values.clear();
    args.BuildValues(m_values);
}

void CGUIMessage::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_senderNumber);
    maker.WriteInt32(m_senderUserValue);
    maker.WriteInt32(m_type);
    maker.WriteInt32(static_cast<std::int32_t>(m_values.size()));
    for (const CGUIMessageVariable& value : m_values)
        value.Save(maker);
}

bool CGUIMessage::Load(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(m_senderNumber) || !reader.ReadInt32(m_senderUserValue) || !reader.ReadInt32(m_type) ||
        !reader.ReadInt32(count))
        return false;
    m_values.clear();
    if (count <= 0)
        return true;
    // The count is positive here, so the cast cannot wrap. With 40 bytes left, 10 values may fit,
    // and a count of 11 fails.
    if (static_cast<std::size_t>(count) > reader.Remaining() / kLeastValueSize)
        return false;
    m_values.resize(static_cast<std::size_t>(count));
    for (CGUIMessageVariable& value : m_values) {
        // On failure the fields read so far stay changed, so the caller must drop the message.
        if (!value.Load(reader))
            return false;
    }
    return true;
}

} // namespace partsengine
