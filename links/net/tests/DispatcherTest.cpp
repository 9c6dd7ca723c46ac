#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "net/CDispatchStream.h"
#include "net/ZevoNet.h"
#include "net/ZevoStreamWake.h"
#include "net/tests/LoopbackPair.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Step {
    int direction;
    int phase;
};

// A higher stream without sockets: always active, reads and writes nothing,
// posts its events to its owner; what it polls and completes is the test's.
class SocketlessStream : public IZevoStream {
public:
    int32_t AddRef() override { return ++m_refs; }
    int32_t Release() override {
        const int32_t before = m_refs--;
        if (before == 1) delete this;
        return before;
    }
    int Attach(intptr_t) override { return 0; }
    int Detach() override { return ZEVO_NO_SOCKET; }
    void SetOwner(IZevoDispatchStream* owner) override { m_owner = owner; }
    int GetChannelCount() override { return 2; }
    int GetHandle(int, int) override { return ZEVO_NO_SOCKET; }
    int IsActive(int, uint32_t) override { return 1; }
    int SetRingBuffer(int, int) override { return 0; }
    int Read(int, void*, int) override { return -1; }
    int Write(int, const void*, int) override { return -1; }
    void Post(int direction, int phase) override { m_owner->QueueEvent(this, direction, phase); }
    void AddTraffic(int, int) override {}
    int GetRate(int) override { return 0; }

protected:
    ~SocketlessStream() override = default;

private:
    std::atomic<int32_t> m_refs{1};
    IZevoDispatchStream* m_owner = nullptr;
};

// A higher stream without sockets whose receive direction follows a script:
// Poll(0, phase) answers from `polls`, OnComplete from `answers`, in order;
// afterwards polls answer 0 and completions -1. The send direction stays idle.
class ScriptedStream : public SocketlessStream {
public:
    struct Record {
        std::mutex mutex;
        std::vector<Step> polls;
        std::vector<Clock::time_point> pollTimes;
        std::atomic<int> closes{0};
        std::atomic<bool> destroyed{false};
    };

    ScriptedStream(std::shared_ptr<Record> record, std::vector<int> polls, std::vector<int> answers)
        : m_record(std::move(record)), m_polls(std::move(polls)), m_answers(std::move(answers)) {}

    void Close() override { ++m_record->closes; }
    int Poll(int direction, int phase) override {
        if (direction != ZEVO_DIR_RECEIVE) return 0;
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->polls.push_back({direction, phase});
        m_record->pollTimes.push_back(Clock::now());
        return m_nextPoll < m_polls.size() ? m_polls[m_nextPoll++] : 0;
    }
    int OnComplete(int, int, int) override { return m_nextAnswer < m_answers.size() ? m_answers[m_nextAnswer++] : -1; }
    int GetPollInterval(int, int) override { return 30; }

private:
    ~ScriptedStream() override { m_record->destroyed = true; }

    std::shared_ptr<Record> m_record;
    std::vector<int> m_polls;
    std::vector<int> m_answers;
    size_t m_nextPoll = 0;
    size_t m_nextAnswer = 0;
};

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }
}  // namespace

TEST(Dispatcher, AnswersDecideTheNextStep) {
    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    auto record = std::make_shared<ScriptedStream::Record>();
    // Fill step done twice (answer 0 repeats it), then 1 moves to deliver, whose -1 closes.
    auto* stream = new ScriptedStream(record, {5, 7, 9}, {0, 1, -1});
    ASSERT_EQ(dispatcher->AddStream(stream), 0);
    ASSERT_TRUE(WaitUntil([&] { return record->closes.load() > 0; }));
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        ASSERT_GE(record->polls.size(), 3u);
        EXPECT_EQ(record->polls[0].phase, 1);
        EXPECT_EQ(record->polls[1].phase, 1);
        EXPECT_EQ(record->polls[2].phase, 0);
    }
    dispatcher->RemoveStream(stream);
    stream->Release();
    // The queued steps of the send direction still hold the stream; it goes
    // when the dispatcher does.
    dispatcher->Release();
    net->Release();
    EXPECT_TRUE(record->destroyed.load());
}

TEST(Dispatcher, AnIdleStepIsPolledAtOnceThenAfterAnIntervalThenEveryQuarter) {
    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    auto record = std::make_shared<ScriptedStream::Record>();
    auto* stream = new ScriptedStream(record, {}, {});
    ASSERT_EQ(dispatcher->AddStream(stream), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(record->mutex);
        return record->pollTimes.size() >= 6;
    }));
    std::vector<Clock::time_point> times;
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        times = record->pollTimes;
    }
    EXPECT_GE(Ms(times[1] - times[0]), 29);
    long long quarterGaps = 0;
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_GE(Ms(times[i] - times[i - 1]), 7);
        quarterGaps += Ms(times[i] - times[i - 1]);
    }
    EXPECT_LT(quarterGaps / 4, 29);  // much closer together than the first wait
    dispatcher->RemoveStream(stream);
    stream->Release();
    dispatcher->Release();
    net->Release();
}

TEST(Dispatcher, ComesBackAfterEveryHolderReleasedIt) {
    EXPECT_EQ(CDispatchStream::ThreadsPerPool() % 4, 0);
    for (int round = 0; round < 2; ++round) {
        IZevoNet* net = ZCreateCUNet();
        IZevoDispatchStream* dispatcher = net->GetDispatcher();
        IZevoDispatchStream* again = net->GetDispatcher();
        EXPECT_EQ(dispatcher, again);
        again->Release();
        EXPECT_EQ(dispatcher->AddStream(nullptr), -1);
        EXPECT_EQ(dispatcher->RemoveStream(nullptr), -1);
        EXPECT_EQ(dispatcher->Reserved4(), -1);
        auto record = std::make_shared<ScriptedStream::Record>();
        auto* stream = new ScriptedStream(record, {1, 1}, {1, -1});
        ASSERT_EQ(dispatcher->AddStream(stream), 0);
        EXPECT_TRUE(WaitUntil([&] { return record->closes.load() > 0; }));
        dispatcher->RemoveStream(stream);
        stream->Release();
        dispatcher->Release();
        net->Release();
    }
}

namespace {
// A stream whose receive step (phase 1) finds something only once `ready` is
// set, polled at an interval no test waits for; it closes after that step.
class WaitingStream : public SocketlessStream {
public:
    std::atomic<bool> ready{false};
    std::atomic<int> polls{0};
    std::atomic<int> closes{0};
    std::atomic<bool>* setOnDeliver = nullptr;  // set when its receive phase 0 moves bytes

    void Close() override { ++closes; }
    int Poll(int direction, int phase) override {
        if (direction != ZEVO_DIR_RECEIVE) return 0;
        if (phase == 0) return 5;
        ++polls;
        return ready ? 5 : 0;
    }
    int OnComplete(int, int phase, int) override {
        if (phase == 0 && setOnDeliver != nullptr) *setOnDeliver = true;
        return phase == 1 ? 1 : -1;
    }
    int GetPollInterval(int, int) override { return 600000; }

private:
    ~WaitingStream() override = default;
};
}  // namespace

// The intervals are the upper bound; a wake makes a waiting step due at once.
TEST(Dispatcher, AWokenStepIsPolledWithoutWaitingForItsInterval) {
    IZevoNet* net = ZCreateCUNet();
    IZevoDispatchStream* dispatcher = net->GetDispatcher();
    IZevoStreamWake* wake = ZevoStreamWakeOf(dispatcher);
    ASSERT_NE(wake, nullptr);

    // Woken directly, as a stream wakes its own send step when work is queued.
    auto* stream = new WaitingStream;
    ASSERT_EQ(dispatcher->AddStream(stream), 0);
    ASSERT_TRUE(WaitUntil([&] { return stream->polls.load() >= 1; }));
    stream->ready = true;
    wake->WakeStep(stream, ZEVO_DIR_RECEIVE, 1);
    EXPECT_TRUE(WaitUntil([&] { return stream->closes.load() > 0; }));

    // Woken by the stream below it: bytes delivered into its ring.
    auto* upper = new WaitingStream;
    auto* lower = new WaitingStream;
    lower->ready = true;
    lower->setOnDeliver = &upper->ready;
    wake->FollowRings(lower, upper);
    ASSERT_EQ(dispatcher->AddStream(upper), 0);
    ASSERT_TRUE(WaitUntil([&] { return upper->polls.load() >= 1; }));
    ASSERT_EQ(dispatcher->AddStream(lower), 0);
    EXPECT_TRUE(WaitUntil([&] { return upper->closes.load() > 0; }));
    wake->FollowRings(lower, nullptr);

    for (IZevoStream* each :
         {static_cast<IZevoStream*>(stream), static_cast<IZevoStream*>(upper), static_cast<IZevoStream*>(lower)}) {
        dispatcher->RemoveStream(each);
        each->Release();
    }
    dispatcher->Release();
    net->Release();
}
