/*
 * Checks that the queue owns what is pushed and deletes it once, in Clear or in its destructor.
 * The messages report their own destruction, to a list for the order or to an atomic counter for
 * threads.
 */
#include "foundation/bridgemessage/BridgeMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bridgemessage::CBridgeMessage;
using bridgemessage::CBridgeMessageQueue;

class CRecordedMessage : public CBridgeMessage {
public:
    CRecordedMessage(std::vector<int>& deleted, int id) : m_deleted(deleted), m_id(id) {}
    ~CRecordedMessage() override { m_deleted.push_back(m_id); }

private:
    std::vector<int>& m_deleted;
    int m_id;
};

TEST(BridgeMessageQueue, DeletesEachMessageOnceFrontFirst)
{
    // Declared outside the block so that it outlives the queue, whose destructor still writes to
    // it.
    std::vector<int> deleted;
    {
        CBridgeMessageQueue queue;
        queue.Push(std::make_unique<CRecordedMessage>(deleted, 1));
        // A null message is accepted and leaves no trace.
        queue.Push(nullptr);
        queue.Push(std::make_unique<CRecordedMessage>(deleted, 2));
        queue.Clear();
        EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
        queue.Push(std::make_unique<CRecordedMessage>(deleted, 3));
        queue.Push(std::make_unique<CRecordedMessage>(deleted, 4));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));
}

class CCountedMessage : public CBridgeMessage {
public:
    explicit CCountedMessage(std::atomic<int>& deleted) : m_deleted(deleted) {}
    ~CCountedMessage() override { ++m_deleted; }

private:
    std::atomic<int>& m_deleted;
};

TEST(BridgeMessageQueue, PushAndClearFromSeveralThreads)
{
    std::atomic<int> deleted = 0;
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    {
        CBridgeMessageQueue queue;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kEach; ++i) {
                    queue.Push(std::make_unique<CCountedMessage>(deleted));
                    // Each thread clears 20 times, at i = 0, 100 and so on to 1900, while others
                    // push.
                    if (i % 100 == 0)
                        queue.Clear();
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    // 4 x 2000 = 8000: a lost message gives less, a double deletion more.
    EXPECT_EQ(deleted, kThreads * kEach);
}

} // namespace
