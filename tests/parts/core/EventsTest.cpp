/*
 * Follows an event of the parts engine through its stages. A record lists its values, a subject
 * passes it to its observers, and a message list turns it into a message that can be queued, saved
 * and loaded. A worker that makes double clicks out of timed clicks is tested on top of a subject.
 * Small senders and a recording observer stand in for parts and layers, and most results are
 * compared as short texts or as saved bytes.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EventSubject.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/PartsDoubleClickWorker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace partsengine;
using Bytes = std::vector<std::uint8_t>;

// A sender that stands for a part.
class CPartSender : public IEventSender {
public:
    CPartSender(int number, int userValue) : m_number(number), m_userValue(userValue) {}
    std::int32_t GetEventPartNumber() const override { return m_number; }
    std::int32_t GetEventUserValue() const override { return m_userValue; }

private:
    int m_number;
    int m_userValue;
};

// Overrides nothing, so it gives whatever number and user value the interface has by default. It
// serves where only the sender's identity matters.
class CPlainSender : public IEventSender {};

// Records what reaches it, as "type@sender" texts.
class CRecorder final : public IEventObserver {
public:
    // The log is held by reference and shared between recorders, so one vector shows the order in
    // which several observers were reached. It must outlive them.
    explicit CRecorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnEvent(IEventSender* sender, const IEventArgs& args) override
    {
        senders.push_back(sender);
        m_log.push_back(m_name + ":" + std::to_string(args.GetType()));
    }
    // Kept for each recorder apart from the shared log, to check which sender was passed on.
    std::vector<IEventSender*> senders;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The values of a record as "i5 b1" texts.
std::string ValuesOf(const IEventArgs& args)
{
    // Any kind other than bool is read as an int, so this suits only records made of ints and
    // bools.
    std::vector<CGUIMessageVariable> values;
    args.BuildValues(values);
    std::string text;
    for (const CGUIMessageVariable& v : values) {
        if (!text.empty())
            text += ' ';
        text += v.GetKind() == CGUIMessageVariable::kBool ? "b" + std::to_string(v.GetBool())
                                                           : "i" + std::to_string(v.GetInt());
    }
    return text;
}

TEST(PartsEvents, EachRecordGivesItsValuesInOrder)
{
    struct SCase {
        std::shared_ptr<IEventArgs> args;
        int type;
        const char* values;
    };
    std::vector<SCase> cases;
    cases.push_back({std::make_shared<SMouseEnterEventArgs>(1, 2), 0, "i1 i2"});
    cases.push_back({std::make_shared<SMouseWheelEventArgs>(-1, 3), 3, "i-1 i3"});
    cases.push_back({std::make_shared<SMouseOnCursorEventArgs>(1, 2, 300), 6, "i1 i2 i300"});
    cases.push_back({std::make_shared<SDragBeginEventArgs>(4), 7, "i4"});
    // The sixth argument, true, is not among the values; the swiping record below does give its
    // flag, as b1.
    cases.push_back({std::make_shared<SDragingEventArgs>(1, 2, 3, 4, 1, true), 8, "i1 i2 i3 i4 i1"});
    cases.push_back({std::make_shared<SDraggedEventArgs>(9, 5, 6), 9, "i9 i5 i6"});
    cases.push_back({std::make_shared<SDragEndEventArgs>(2, true), 10, "i2 b1"});
    cases.push_back({std::make_shared<SDropLeaveEventArgs>(9), 14, "i9"});
    cases.push_back({std::make_shared<SKeyUpEventArgs>(13), 18, "i13"});
    cases.push_back({std::make_shared<SFocusEventArgs>(), 19, ""});
    cases.push_back({std::make_shared<SScrollEventArgs>(5, 6), 21, "i5 i6"});
    cases.push_back({std::make_shared<SChangedFlgEventArgs>(false), 23, "b0"});
    cases.push_back({std::make_shared<SSelectedEventArgs>(3), 25, "i3"});
    cases.push_back({std::make_shared<SSwipingEventArgs>(1, 2, 3, 4, true), 28, "i1 i2 i3 i4 b1"});
    cases.push_back({std::make_shared<SClosingEventArgs>(), 30, ""});
    for (const SCase& c : cases) {
        EXPECT_EQ(c.args->GetType(), c.type);
        EXPECT_EQ(ValuesOf(*c.args), c.values) << c.type;
    }
}

TEST(PartsEvents, BlockedTypesAndASecondCreatedReachNoObserver)
{
    std::vector<std::string> log;
    CRecorder first(log, "first");
    CRecorder second(log, "second");
    CPlainSender self;
    CPartSender other(3, 0);
    CEventSubject subject(&self);
    subject.AddObserver(&first);
    subject.AddObserver(&second);
    // Adding an observer a second time has no effect: each later event appears once under "first".
    subject.AddObserver(&first);

    subject.SetBlocked(kEventMouseMove, true);
    subject.Notify(SMouseMoveEventArgs(1, 2), nullptr);
    EXPECT_TRUE(log.empty());
    subject.Notify(SMouseLeaveEventArgs(1, 2), nullptr);
    subject.Notify(SCreatedEventArgs(), &other);
    // Only the first of the two created events gets through, hence a single pair of type 24 in the
    // log.
    subject.Notify(SCreatedEventArgs(), &other);
    EXPECT_EQ(log, (std::vector<std::string>{"first:2", "second:2", "first:24", "second:24"}));
    // A null sender in Notify is replaced by the subject's own sender; a given one is passed on as
    // it is.
    EXPECT_EQ(first.senders, (std::vector<IEventSender*>{&self, &other}));

    subject.SetBlocked(kEventMouseMove, false);
    subject.RemoveObserver(&first);
    subject.Notify(SMouseMoveEventArgs(1, 2), nullptr);
    EXPECT_EQ(log.back(), "second:1");
    // Four entries from before, plus one from the second recorder. The removed first recorder adds
    // none.
    EXPECT_EQ(log.size(), 5u);
}

TEST(PartsEvents, ManyObserversKeepTheirOrderThroughRemovesAnywhere)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<CRecorder>> observers;
    for (const char* name : {"a", "b", "c", "d", "e"})
        observers.push_back(std::make_unique<CRecorder>(log, name));
    CPlainSender self;
    CEventSubject subject(&self);
    for (auto& observer : observers)
        subject.AddObserver(observer.get());
    // Already present as the fourth observer, so the count stays at 5.
    subject.AddObserver(observers[3].get());
    EXPECT_EQ(subject.GetObserverCount(), 5u);

    // The first, one past the first few and the last go; a new one comes last.
    subject.RemoveObserver(observers[0].get());
    subject.RemoveObserver(observers[3].get());
    subject.RemoveObserver(observers[4].get());
    // Removing an observer that is already gone must leave the others alone. What remains is b, c;
    // adding a again puts it at the end, giving b, c, a.
    subject.RemoveObserver(observers[4].get());
    subject.AddObserver(observers[0].get());
    subject.Notify(SFocusEventArgs(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:19", "c:19", "a:19"}));

    log.clear();
    // Two of these, d and e, are no longer registered. The emptied subject must still accept a new
    // observer afterwards.
    for (auto& observer : observers)
        subject.RemoveObserver(observer.get());
    subject.AddObserver(observers[4].get());
    subject.Notify(SFocusEventArgs(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"e:19"}));
}

// An enter waits in Pending, while other events such as leave and click go straight to Queue.
// FlushPending appends the waiting entries, so the enter, sent first, ends up last.
TEST(PartsEvents, MessagesNameTheirSenderAndEntriesWaitForTheFrameEnd)
{
    CGUIMessageList list;
    CPartSender part(12, 34);
    list.OnEvent(&part, SMouseEnterEventArgs(1, 2));
    list.OnEvent(nullptr, SMouseLeaveEventArgs(3, 4));
    ASSERT_EQ(list.Get(CGUIMessageList::EList::Pending).size(), 1u);
    ASSERT_EQ(list.Get(CGUIMessageList::EList::Queue).size(), 1u);
    const CGUIMessage* front = list.GetFront();
    EXPECT_EQ(front->GetType(), kEventMouseLeave);
    // Without a sender the message has number 0 and user value -1.
    EXPECT_EQ(front->GetSenderNumber(), 0);
    EXPECT_EQ(front->GetSenderUserValue(), -1);

    list.OnEvent(&part, SMouseClickEventArgs(5, 6, 1));
    list.FlushPending();
    EXPECT_TRUE(list.Get(CGUIMessageList::EList::Pending).empty());
    std::vector<int> types;
    for (const auto& message : list.Get(CGUIMessageList::EList::Queue))
        types.push_back(message->GetType());
    EXPECT_EQ(types, (std::vector<int>{kEventMouseLeave, kEventMouseClick, kEventMouseEnter}));
    const CGUIMessage& entered = *list.Get(CGUIMessageList::EList::Queue).back();
    EXPECT_EQ(entered.GetSenderNumber(), 12);
    EXPECT_EQ(entered.GetSenderUserValue(), 34);
    EXPECT_EQ(entered.GetValues().at(1).GetInt(), 2);

    list.RemoveFront();
    EXPECT_EQ(list.GetFront()->GetType(), kEventMouseClick);
    // The front message is the click, which holds three ints. Asking for a string gives "" for a
    // value of another kind (0), for an index past the end (7) and, further down, for an empty
    // queue.
    EXPECT_EQ(list.GetFrontStringValue(0), "");
    EXPECT_EQ(list.GetFrontStringValue(7), "");
    list.Clear(CGUIMessageList::EList::Queue);
    EXPECT_EQ(list.GetFront(), nullptr);
    EXPECT_EQ(list.GetFrontStringValue(0), "");
}

// The list makes its messages again from those taken off it: each must
// hold its own event only, whatever the one before it held.
TEST(PartsEvents, MessagesMadeAgainHoldOnlyTheirOwnEvent)
{
    CPartSender part(12, 34);
    // These records are named variables because SEvent holds references to them; they have to live
    // as long as the events array.
    const SMouseClickEventArgs click(5, 6, 1);
    const SFocusEventArgs focus;
    const SDragEndEventArgs dragEnd(2, true);
    const SMouseWheelEventArgs wheel(0, 1);
    struct SEvent {
        IEventSender* sender;
        const IEventArgs& args;
    };
    const SEvent events[] = {{&part, click}, {nullptr, focus}, {&part, dragEnd}, {nullptr, wheel}, {&part, focus}};
    // Comparing saved images covers sender, type and values at once, so anything left over from an
    // earlier message in those would show.
    const auto bytes = [](const CGUIMessage& message) {
        fileimage::CFileImageMaker maker;
        message.Save(maker);
        return maker.GetImage();
    };
    CGUIMessageList list;
    // Taken off one at a time, then all at once; the events come round in
    // another order each time.
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < std::size(events); ++i) {
            // A step of 3 over 5 events visits each once per round: round 0 goes 0, 3, 1, 4, 2 and
            // round 1 goes 1, 4, 2, 0, 3. Messages with many values and with none thus follow each
            // other in changing order.
            const SEvent& event = events[(i * 3 + std::size_t(round)) % std::size(events)];
            list.OnEvent(event.sender, event.args);
            // The expected bytes come from a message constructed directly, which has no earlier
            // contents.
            EXPECT_EQ(bytes(*list.Get(CGUIMessageList::EList::Queue).back()),
                      bytes(CGUIMessage(event.sender, event.args)))
                << "round " << round << ", event " << i;
        }
        // Even rounds empty the queue from the front and odd rounds clear it whole, so that later
        // rounds start after either way of taking messages off.
        if (round % 2 == 0) {
            while (list.GetFront())
                list.RemoveFront();
        } else {
            list.Clear(CGUIMessageList::EList::Queue);
        }
    }
}

// A message image written by hand: every kind of value, an empty string
// and a kind without value.
Bytes MessageImage()
{
    // The layout is a message count, then for each message its number, user value, type and value
    // count, followed by the values. A value is its kind and then its data: 1 is an int, 2 a
    // float, 3 a bool, 4 a string. The tests below patch bytes by offset, so a change here must be
    // carried over to them.
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(2);  // messages
    maker.WriteInt32(7);  // number
    maker.WriteInt32(70);
    maker.WriteInt32(kEventScroll);
    maker.WriteInt32(5);  // values
    maker.WriteInt32(1);
    maker.WriteInt32(-3);
    maker.WriteInt32(2);
    maker.WriteFloat(2.5f);
    maker.WriteInt32(3);
    maker.WriteBool(true);
    maker.WriteInt32(4);
    maker.WriteString("");
    // An unknown kind has no data, so the next int already belongs to the second message.
    maker.WriteInt32(9);
    maker.WriteInt32(0);  // second message
    maker.WriteInt32(-1);
    maker.WriteInt32(kEventFocus);
    maker.WriteInt32(-5);  // a negative count is none
    return maker.GetImage();
}

bool LoadList(CGUIMessageList& list, const Bytes& image)
{
    // The reader gets both ends of the image, which lets a load notice when the bytes run out.
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    return list.Load(CGUIMessageList::EList::Queue, reader);
}

TEST(PartsEvents, MessageListsSaveAndLoad)
{
    const Bytes image = MessageImage();
    CGUIMessageList list;
    ASSERT_TRUE(LoadList(list, image));
    // A reference to the live queue, not a copy: the size checks after the later loads read it
    // again.
    const auto& queue = list.Get(CGUIMessageList::EList::Queue);
    ASSERT_EQ(queue.size(), 2u);
    const std::vector<CGUIMessageVariable>& values = queue[0]->GetValues();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].GetInt(), -3);
    EXPECT_EQ(values[1].GetFloat(), 2.5f);
    EXPECT_TRUE(values[2].GetBool());
    EXPECT_EQ(values[3].GetKind(), CGUIMessageVariable::kString);
    EXPECT_EQ(values[4].GetKind(), 9);
    EXPECT_TRUE(queue[1]->GetValues().empty());
    EXPECT_EQ(queue[1]->GetSenderUserValue(), -1);

    // Written again, the image is the same but for the negative count.
    fileimage::CFileImageMaker maker;
    list.Save(CGUIMessageList::EList::Queue, maker);
    Bytes expected = image;
    // The last four bytes are the second message's value count; -5 was read as no values and is
    // written back as 0.
    expected[expected.size() - 4] = 0;
    expected[expected.size() - 3] = 0;
    expected[expected.size() - 2] = 0;
    expected[expected.size() - 1] = 0;
    EXPECT_EQ(maker.GetImage(), expected);

    // An empty string is its kind and one 0 byte.
    fileimage::CFileImageMaker empty;
    CGUIMessageVariable::String("").Save(empty);
    // Kind 4 as a little-endian int, then the single 0 byte.
    EXPECT_EQ(empty.GetImage(), (Bytes{4, 0, 0, 0, 0}));

    // Loading appends; a count of 0 or below changes nothing.
    for (const Bytes& none : {Bytes{0, 0, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        // The two images are the counts 0 and -1. Both load successfully and add nothing.
        ASSERT_TRUE(LoadList(list, none));
        EXPECT_EQ(queue.size(), 2u);
    }
    ASSERT_TRUE(LoadList(list, image));
    EXPECT_EQ(queue.size(), 4u);
}

TEST(PartsEvents, DamagedMessageListsFailAndChangeNothing)
{
    const Bytes image = MessageImage();
    CGUIMessageList list;
    // Tries every cut short of the full image. Even when the first message is complete, a failure
    // in the second must leave the queue empty, so nothing may be added before the whole list has
    // been read.
    for (std::size_t size = 0; size < image.size(); ++size) {
        ASSERT_FALSE(LoadList(list, Bytes(image.begin(), image.begin() + static_cast<long>(size)))) << size;
        ASSERT_TRUE(list.Get(CGUIMessageList::EList::Queue).empty()) << size;
    }
    // Counts beyond what the bytes could hold fail before anything is made.
    Bytes manyMessages = image;
    // Byte 3 is the top byte of the little-endian message count, which turns 2 into 0x7F000002.
    manyMessages[3] = 0x7F;
    EXPECT_FALSE(LoadList(list, manyMessages));
    Bytes manyValues = image;
    // The first message's value count starts at 16, after the message count, number, user value
    // and type of 4 bytes each. It goes from 5 to 0x7F000005.
    manyValues[16 + 3] = 0x7F;
    EXPECT_FALSE(LoadList(list, manyValues));
    EXPECT_TRUE(list.Get(CGUIMessageList::EList::Queue).empty());
}

TEST(PartsEvents, TwoClicksWithin500MillisecondsMakeADoubleClick)
{
    std::vector<std::string> log;
    CRecorder recorder(log, "layer");
    CPlainSender layer;
    CEventSubject subject(&layer);
    subject.AddObserver(&recorder);
    // The worker reports through the subject it is given, so a double click reaches the recorder
    // as event type 5.
    CPartsDoubleClickWorker worker(subject);
    EXPECT_EQ(worker.GetTimer(), CPartsDoubleClickWorker::kNoClick);

    worker.OnClick(1, 2);
    worker.AdvanceTimer(501);
    worker.OnClick(1, 2);  // too late: a new first click
    EXPECT_TRUE(log.empty());
    worker.AdvanceTimer(200);
    // 200 + 300 is exactly 500, which still counts as in time; the 501 above does not.
    worker.AdvanceTimer(300);
    worker.OnClick(3, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"layer:5"}));
    worker.OnClick(3, 4);  // a third click starts a new pair
    EXPECT_EQ(log.size(), 1u);
    // Had the third click been paired with the second, the log would have grown. Instead the timer
    // stands at 0, waiting for a partner.
    EXPECT_EQ(worker.GetTimer(), 0);

    // A sum past the int range ends the wait rather than wrapping.
    worker.AdvanceTimer(INT_MAX);
    // Time alone does not end the wait at 500: the timer runs on to INT_MAX, and the limit is
    // applied when the next click comes.
    EXPECT_EQ(worker.GetTimer(), INT_MAX);
    worker.AdvanceTimer(1);
    EXPECT_EQ(worker.GetTimer(), CPartsDoubleClickWorker::kNoClick);
    // With no click waiting, advancing the timer, here by a negative time, leaves it at kNoClick.
    worker.AdvanceTimer(-5);
    EXPECT_EQ(worker.GetTimer(), CPartsDoubleClickWorker::kNoClick);
}

} // namespace
