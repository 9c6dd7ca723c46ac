// kol_net_api's multicast search and configuration against the fake decoders,
// with socat joined to the group capturing what goes out, in a network
// namespace of the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FakeDecoder.h"
#include "MulticastPeer.h"
#include "NamespaceEnvironment.h"
#include "netapi/tests/NetApiTestSupport.h"

namespace {

const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);

const char kGroup[] = "224.0.0.99";
constexpr int kGroupPort = 40086;
constexpr int kLocalPort = 6000;

int32_t Le32(const std::string& bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::string Text(const std::string& bytes, size_t offset) {
    return std::string(bytes.c_str() + offset, strnlen(bytes.c_str() + offset, 32));
}

class SearchApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_capture.Start(kGroup, kGroupPort, error)) << error;
        FakeDecoder::Options options;
        options.count = 2;
        ASSERT_EQ(m_decoders.Start(options), "");
    }
    void TearDown() override { mb_cu_uinit(); }
    // The next datagram socat captured: its 152-byte header and `payload` bytes.
    std::string Captured(size_t payload) {
        std::string bytes;
        EXPECT_TRUE(m_capture.Receive(bytes, 152 + payload));
        return bytes;
    }

    MulticastReceiver m_capture;
    FakeDecoder m_decoders;
};

TEST_F(SearchApiTest, NothingIsSentBeforeInitialisationOrOnABadGroup) {
    EventLog log;
    KolNetSearchRecord record = log.SearchRecord();
    EXPECT_EQ(mb_query(8, &record), nullptr);
    EXPECT_EQ(mb_cfg_set(8, "decoder-1", "", "", 0, 0, nullptr, nullptr), -1);
    EXPECT_EQ(mb_cu_init("not-a-group", kGroupPort, kLocalPort), -1);
    EXPECT_EQ(mb_query(8, &record), nullptr);
    EXPECT_EQ(mb_cu_init(nullptr, kGroupPort, kLocalPort), kKolNetBadArgument);
    EXPECT_EQ(mb_release(nullptr), 0);

    // Another program holds the answer port: the search says so instead of never hearing anything.
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kLocalPort);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), -1);
    EXPECT_EQ(mb_query(8, &record), nullptr);
    close(holder);
    EXPECT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0) << "the port is free again";
}

// Ports outside their range and payloads no datagram carries are refused with
// their own code; the longest payload goes out whole.
TEST_F(SearchApiTest, ArgumentsAreBoundedByTheProtocol) {
    const int ports[][2] = {{kGroupPort, 70000}, {kGroupPort, -1}, {0, kLocalPort}, {70000, kLocalPort}};
    for (const auto& port : ports)
        EXPECT_EQ(mb_cu_init(kGroup, port[0], port[1]), kKolNetBadArgument) << port[0] << " " << port[1];
    EXPECT_EQ(mb_cu_init(nullptr, kGroupPort, kLocalPort), kKolNetBadArgument);
    ASSERT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0);
    const std::vector<char> payload(65356, 'x');
    const int lengths[] = {-1, 65356, 1 << 30};
    for (int length : lengths)
        EXPECT_EQ(mb_cfg_set(8, "decoder-1", "", "", 0, length, payload.data(), nullptr), kKolNetBadArgument) << length;
    EXPECT_EQ(mb_cfg_set(8, "decoder-1", "", "", 0, 4, nullptr, nullptr), kKolNetBadArgument);
    ASSERT_EQ(mb_cfg_set(8, "decoder-1", "", "", 0, 65355, payload.data(), nullptr), 0);
    const std::string sent = Captured(65355);
    EXPECT_EQ(Text(sent, 32), "decoder-1");
    EXPECT_EQ(Le32(sent, 148), 65355);
    EXPECT_EQ(sent.substr(152), std::string(payload.begin(), payload.end() - 1));
}

// A program that ends with a search still open (the set-up tool after a
// search) ends cleanly: the search goes after what it uses at exit. The
// program is this one started again (in the same network namespace), which
// does only that before its tests would run: a fork would carry the test's
// threads' memory with none of the threads.
constexpr char kLeaveSearchOpen[] = "ZEVO_TEST_LEAVE_SEARCH_OPEN";

const bool g_leftSearchOpen = [] {
    if (std::getenv(kLeaveSearchOpen) == nullptr) return false;
    EventLog log;
    KolNetSearchRecord record = log.SearchRecord();
    const bool asked = mb_cu_init(kGroup, kGroupPort, kLocalPort) == 0 && mb_query(8, &record) != nullptr;
    std::exit(asked ? 0 : 3);
}();

TEST_F(SearchApiTest, AProgramEndingWithASearchOpenExitsCleanly) {
    ASSERT_EQ(setenv(kLeaveSearchOpen, "1", 1), 0);
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "search-left-open", static_cast<char*>(nullptr));
        _exit(127);
    }
    unsetenv(kLeaveSearchOpen);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the search could not be started, or the program failed at its end";
}

TEST_F(SearchApiTest, AQueryFindsEveryDecoderWithItsRecord) {
    ASSERT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0);
    EventLog log;
    KolNetSearchRecord record = log.SearchRecord();
    KolNetSearch* search = mb_query(8, &record);
    ASSERT_NE(search, nullptr);

    const std::string query = Captured(0);
    EXPECT_EQ(Text(query, 0).rfind("Tav_CU_", 0), 0u) << Text(query, 0);
    EXPECT_EQ(Text(query, 32), "general_dst");
    EXPECT_EQ(Le32(query, 64), 8) << "message id";
    EXPECT_EQ(Le32(query, 72), 2) << "args of a query";
    EXPECT_EQ(Le32(query, 76), kLocalPort) << "reply port";
    EXPECT_EQ(Le32(query, 80), 0) << "error word";
    EXPECT_EQ(Text(query, 84), "");
    EXPECT_EQ(Text(query, 116), "");
    EXPECT_EQ(Le32(query, 148), 0) << "no payload";

    ASSERT_TRUE(log.WaitForCount(2));
    const auto replies = log.Events();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(replies[i].word0, 8);
        EXPECT_EQ(replies[i].word1, 0);
        EXPECT_EQ(replies[i].word2, 316);
        const int id = replies[i].extra == "decoder-1" ? 1 : 2;
        EXPECT_EQ(replies[i].extra, "decoder-" + std::to_string(id));
        const auto expected = FakeDecoder::DefaultRecord(id);
        EXPECT_EQ(replies[i].data, std::string(expected.begin(), expected.end()));
    }
    EXPECT_EQ(mb_release(search), 0);

    // A second query over the same search reaches the decoders again and replaces the record.
    EventLog later;
    KolNetSearchRecord laterRecord = later.SearchRecord();
    ASSERT_EQ(mb_query(8, &laterRecord), search);
    ASSERT_TRUE(later.WaitForCount(2));
    EXPECT_EQ(m_decoders.Queries(), 2);
}

TEST_F(SearchApiTest, ConfigurationReachesOneDecoderAndItsStatusComesBack) {
    ASSERT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0);
    std::vector<uint8_t> record = FakeDecoder::DefaultRecord(2);
    FakeDecoder::PutText(record, 184, 64, "192.168.7.20");

    // Without a configuration record no status is handed on: the next message's
    // status is the first the log sees.
    ASSERT_EQ(mb_cfg_set(8, "decoder-2", "t1", "t2", 0, 316, record.data(), nullptr), 0);
    const std::string sent = Captured(316);
    EXPECT_EQ(Text(sent, 32), "decoder-2");
    EXPECT_EQ(Le32(sent, 64), 8);
    EXPECT_EQ(Le32(sent, 72), 1) << "args of a configuration";
    EXPECT_EQ(Le32(sent, 76), kLocalPort);
    EXPECT_EQ(Text(sent, 84), "t1");
    EXPECT_EQ(Text(sent, 116), "t2");
    EXPECT_EQ(Le32(sent, 148), 316);
    EXPECT_EQ(sent.substr(152), std::string(record.begin(), record.end()));
    ASSERT_TRUE(m_decoders.WaitForConfigurations(1, 10000));

    EventLog status;
    KolNetSearchRecord statusRecord = status.SearchRecord();
    const int32_t on = 1;
    ASSERT_EQ(mb_cfg_set(9, "decoder-2", "", "", 0, 4, &on, &statusRecord), 0);
    ASSERT_TRUE(status.WaitForCount(1));
    ASSERT_TRUE(m_decoders.WaitForConfigurations(2, 10000));
    const auto seen = status.Events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].word0, 0);
    EXPECT_EQ(seen[0].word1, 0) << "accepted";
    EXPECT_EQ(seen[0].word2, 0);

    const auto decoders = m_decoders.Decoders();
    EXPECT_EQ(FakeDecoder::Text(decoders[1].record, 184, 64), "192.168.7.20");
    EXPECT_EQ(decoders[1].testOutput, 1);
    EXPECT_EQ(decoders[0].configurations, 0) << "the other decoder was not addressed";

    // A message the decoder does not take comes back with its error word.
    ASSERT_EQ(mb_cfg_set(8, "decoder-1", "", "", 0, 10, "short-rec!", &statusRecord), 0);
    ASSERT_TRUE(status.WaitForCount(2));
    EXPECT_EQ(status.Events()[1].word1, 1);
}

}  // namespace

namespace {

TEST_F(SearchApiTest, MessagesSentBackToBackAllArrive) {
    ASSERT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0);
    for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(mb_cfg_set(9, "decoder-1", "", "", 0, 4, &i, nullptr), 0);
    EXPECT_TRUE(m_decoders.WaitForConfigurations(20, 10000)) << m_decoders.Decoders()[0].configurations;
    EXPECT_EQ(m_decoders.Decoders()[0].testOutput, 19) << "in the order sent";
}

}  // namespace

namespace {

// Counts replies; the callback may run until mb_cu_uinit returns, never after.
std::atomic<int> g_replies{0};
std::atomic<bool> g_closed{false};
std::atomic<int> g_afterClose{0};

void CountReply(const KolNetCallbackRecord*, const KolNetEvent*) {
    if (g_closed) ++g_afterClose;
    ++g_replies;
}

TEST(SearchApiChurn, EndingTheSearchWhileManyDecodersAnswer) {
    FakeDecoder decoders;
    FakeDecoder::Options options;
    options.count = 200;
    ASSERT_EQ(decoders.Start(options), "");
    const KolNetSearchRecord record{nullptr, &CountReply};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < deadline; ++round) {
        g_closed = false;
        ASSERT_EQ(mb_cu_init(kGroup, kGroupPort, kLocalPort), 0) << "round " << round;
        ASSERT_NE(mb_query(8, &record), nullptr);
        const int before = g_replies;
        WaitUntil([&] { return g_replies > before; }, 5000);
        mb_cu_uinit();
        g_closed = true;
    }
    EXPECT_GT(g_replies.load(), 0);
    EXPECT_EQ(g_afterClose.load(), 0) << "a reply after the search ended";
}

}  // namespace
