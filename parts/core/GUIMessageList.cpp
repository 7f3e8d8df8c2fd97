/*
 * Turns events into messages and holds them in two ordered lists, one of which waits until
 * FlushPending moves it behind the queue. Messages that RemoveFront and Clear take off go through
 * Recycle to a small spare store, from which OnEvent refills them before it allocates new ones.
 * Save and Load handle one list per call.
 */
#include "parts/core/GUIMessageList.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <iterator>

namespace partsengine {

namespace {
// The least a saved message takes: number, user value, type and count.
constexpr std::size_t kLeastMessageSize = 16;
// The spare messages kept at most.
constexpr std::size_t kSpareMessages = 16;
} // namespace

void CGUIMessageList::Recycle(std::unique_ptr<CGUIMessage> message)
{
    // With 16 spares held, the message is destroyed when the parameter goes out of scope.
    if (m_spare.size() < kSpareMessages)
        m_spare.push_back(std::move(message));
}

void CGUIMessageList::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    std::unique_ptr<CGUIMessage> message;
    if (m_spare.empty()) {
        message = std::make_unique<CGUIMessage>(sender, args);
    } else {
        message = std::move(m_spare.back());
        m_spare.pop_back();
        message->Assign(sender, args);
    }
    // Events enter, A, B followed by a flush are read as A, B, enter.
    if (message->GetType() == kEventMouseEnter)
        m_pending.push_back(std::move(message));
    else
        m_queue.push_back(std::move(message));
}

void CGUIMessageList::FlushPending()
{
    std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_queue));
    // The move left null pointers behind, which Save would dereference.
    m_pending.clear();
}

const CGUIMessage* CGUIMessageList::GetFront() const
{
    return m_queue.empty() ? nullptr : m_queue.front().get();
}

void CGUIMessageList::RemoveFront()
{
    if (!m_queue.empty()) {
        // A pointer got earlier from GetFront must not be used after this: the message may be
        // destroyed, or refilled by a later event.
        Recycle(std::move(m_queue.front()));
        m_queue.pop_front();
    }
}

std::string CGUIMessageList::GetFrontStringValue(int index) const
{
    const CGUIMessage* front = GetFront();
    if (!front || index < 0 || index >= static_cast<int>(front->GetValues().size()))
        return std::string();
    return front->GetValues()[static_cast<std::size_t>(index)].GetString();
}

void CGUIMessageList::Clear(EList list)
{
    Messages& messages = Select(list);
    // Each entry is null after its move, so the list has to be emptied right after the loop.
    for (auto& message : messages)
        Recycle(std::move(message));
    messages.clear();
}

void CGUIMessageList::Save(EList list, fileimage::CFileImageMaker& maker) const
{
    const Messages& messages = Get(list);
    maker.WriteInt32(static_cast<std::int32_t>(messages.size()));
    for (const auto& message : messages)
        message->Save(maker);
}

bool CGUIMessageList::Load(EList list, fileimage::CFileImageAnalyser& reader)
{
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    if (count <= 0)
        return true;
    // With 40 bytes left, at most 40 / 16 = 2 messages fit, so a count of 3 fails.
    if (static_cast<std::size_t>(count) > reader.Remaining() / kLeastMessageSize)
        return false;
    // Read aside, so that a message failing halfway through leaves the list untouched; the ones
    // already read are freed with this local.
    Messages loaded;
    for (std::int32_t i = 0; i < count; ++i) {
        auto message = std::make_unique<CGUIMessage>();
        if (!message->Load(reader))
            return false;
        loaded.push_back(std::move(message));
    }
    Messages& messages = Select(list);
    std::move(loaded.begin(), loaded.end(), std::back_inserter(messages));
    return true;
}

} // namespace partsengine
