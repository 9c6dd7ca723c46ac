/*
 * Checks CZFtpStream from outside, against a local FTP test server that offers a temporary folder
 * of files with known bytes. The fixture builds the stream on a simulated clock, so a test can let
 * a stall or a slow transfer run out its time by calling Advance. Tests of the synchronous way
 * look at the returned buffer and size words; tests of the worker collect the callback's data in
 * Pieces and poll it. Where a ReadFile has to be ended from outside, it runs on a second thread
 * while the test thread moves the clock or raises the flag.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "FtpTestServer.h"
#include "NamespaceEnvironment.h"
#include "ftpstream/CZFtpStream.h"
#include "platform/SimulatedClock.h"

namespace {

// The tests run in a network namespace of their own: the anonymous way needs
// the FTP port 21 to itself.
const auto* const g_namespace = ::testing::AddGlobalTestEnvironment(new NamespaceEnvironment);

const char kUser[] = "mapuser";
const char kPassword[] = "map-secret";

std::string Content(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The i / 251 term breaks the pattern's period of 256, so swapped 2048-byte pieces do not
    // compare equal: with seed 1, byte 0 is 17 and byte 2048 is 25.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects what the worker hands to the data callback.
struct Pieces {
    // The worker appends while the test thread polls through Bytes().
    std::mutex mutex;
    std::string bytes;
    int largestPiece = 0;

    static void Callback(const char* data, int length, void* user) {
        auto* self = static_cast<Pieces*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->bytes.append(data, static_cast<size_t>(length));
        self->largestPiece = std::max(self->largestPiece, length);
    }
    // Returns a copy, so comparing it does not hold up the worker's callback.
    std::string Bytes() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
};

template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 20000) {
    // Measured in real time, apart from the simulated clock. The condition runs again about every
    // millisecond, so one with side effects, such as advancing the clock, repeats them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FtpStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char folder[] = "/tmp/zevo-ftp-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        // mkdtemp opens the folder to its owner only; this lets a server under another account
        // read it too.
        chmod(m_root.c_str(), 0755);
        mkdir((m_root + "/maps").c_str(), 0755);
        WriteFile(m_root + "/map.jpg", Content(10000, 1));
        WriteFile(m_root + "/maps/floor 1.jpg", Content(70000, 2));
        WriteFile(m_root + "/a.bin", Content(3000, 3));
        WriteFile(m_root + "/b.bin", Content(5000, 4));
        WriteFile(m_root + "/c.bin", Content(7000, 5));
        WriteFile(m_root + "/empty.bin", "");
        WriteFile(m_root + "/stall.bin", Content(400000, 6));
        // Sparse: the server reports its size without a disk full of it.
        const int big = open((m_root + "/big.bin").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(big, 0);
        // One byte above the limit, 33554433 bytes, is the smallest size ReadFile has to refuse.
        ASSERT_EQ(ftruncate(big, static_cast<off_t>(kMaxFtpFileBytes + 1)), 0);
        close(big);
        m_stream = new CZFtpStream(m_clock);
    }
    void TearDown() override {
        // The destructor is protected, so the stream ends through its reference count. It goes
        // before the fixture's members because it holds a reference to m_clock.
        m_stream->Release();
        m_server.Stop();
        const std::string command = "rm -rf '" + m_root + "'";
        (void)!system(command.c_str());
    }

    void StartServer(FtpTestServerOptions options = {}) {
        options.root = m_root;
        // An anonymous server keeps its empty user and password; any other without a user gets the
        // account that Connect() logs in with.
        if (options.user.empty() && !options.anonymous) {
            options.user = kUser;
            options.password = kPassword;
        }
        std::string error;
        ASSERT_TRUE(m_server.Start(options, error)) << error;
    }
    // A server that sends the first 5000 bytes of a download, then one byte every 20 ms.
    void StartDrippingServer() {
        FtpTestServerOptions options;
        options.dripAfter = 5000;
        StartServer(options);
    }
    int Connect(uint32_t timeoutMs = 10000) {
        return m_stream->Connect("127.0.0.1", m_server.Port(), kUser, kPassword, timeoutMs);
    }
    struct DrippedRead {
        bool gaveUp = false;  // the read ended by itself
        int drips = 0;
        // 1 stands for a read still running, as ReadFile returns 0 or -1.
        int result = 1;
        char* buffer = nullptr;
    };
    // Reads `path` on a thread while the server drips it, calling `onDrip`
    // after each drip, until the read ends (at most 100 drips or 500 waits);
    // a read still going then is ended by stopping the server.
    DrippedRead ReadWhileDripping(const char* path, const std::function<void()>& onDrip) {
        std::atomic<int> result{1};
        DrippedRead read;
        read.buffer = reinterpret_cast<char*>(1);  // the read must set it
        uint32_t size[2] = {};
        std::thread reader([&] { result = m_stream->ReadFile(path, &read.buffer, size); });
        // A wait without a drip uses up a round too, so 500 rounds of 100 ms end the loop after
        // about 50 s of real time even if the server never drips.
        for (int waits = 0; result == 1 && read.drips < 100 && waits < 500; ++waits) {
            if (!m_server.WaitForDrip(100)) continue;  // the reader may be giving up meanwhile
            ++read.drips;
            onDrip();
        }
        // Taken before the server is stopped: afterwards the read has ended in either case, and
        // nothing would tell giving up from being cut off.
        read.gaveUp = result != 1;
        if (!read.gaveUp) m_server.Stop();  // ends the transfer so the reader returns
        reader.join();
        // Read after the join, when the reader no longer writes to the result, the buffer or the
        // size words.
        read.result = result;
        return read;
    }
    // The read gave up by itself within `maxDrips`, failing with no buffer.
    static void ExpectGaveUp(const DrippedRead& read, int maxDrips) {
        EXPECT_TRUE(read.gaveUp) << "still reading after " << read.drips << " drips";
        EXPECT_LE(read.drips, maxDrips);
        EXPECT_EQ(read.result, -1);
        EXPECT_EQ(read.buffer, nullptr);
    }
    // Fetches the file by another route than the stream, as the reference to compare with. The
    // path has to be percent-encoded already.
    std::string CurlCopy(const std::string& urlPath) {
        std::string content;
        std::string error;
        EXPECT_TRUE(CurlDownload(m_server.Port(), urlPath, kUser, kPassword, content, error)) << error;
        return content;
    }

    std::string m_root;
    FtpTestServer m_server;
    SimulatedClock m_clock{5000};
    CZFtpStream* m_stream = nullptr;
};

TEST_F(FtpStreamTest, ReadFileReturnsTheWholeFileAsCurlDownloadsIt) {
    StartServer();
    struct Case {
        const char* path;
        const char* urlPath;  // the same file for the curl program
        size_t size;
    } const cases[] = {
        {"map.jpg", "map.jpg", 10000},
        {"/maps/floor 1.jpg", "maps/floor%201.jpg", 70000},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Connect(), 0);
        EXPECT_EQ(m_stream->GetFileSize(c.path), c.size);
        char* buffer = nullptr;
        // Starts at 1 so that the zero expected in the high word must have been written by
        // ReadFile.
        uint32_t size[2] = {1, 1};
        ASSERT_EQ(m_stream->ReadFile(c.path, &buffer, size), 0) << c.path;
        EXPECT_EQ(size[0], c.size);
        EXPECT_EQ(size[1], 0u);
        // Within the buffer, which is one byte longer than the file.
        EXPECT_EQ(buffer[c.size], '\0');
        EXPECT_EQ(std::string(buffer, c.size), CurlCopy(c.urlPath)) << c.path;
        m_stream->FreeBuffer(buffer);
    }
}

// The size words start at 7 to show whether ReadFile wrote them. Only the oversized file changes
// them, since its size is known and reported before the read is refused.
TEST_F(FtpStreamTest, ReadFileFailsWithoutAWholeFile) {
    StartServer();
    struct Case {
        const char* path;
        uint32_t reportedLow;  // what the size words hold afterwards
        uint32_t reportedHigh;
    } const cases[] = {
        {"missing.jpg", 7, 7},
        {"empty.bin", 7, 7},
        {"big.bin", static_cast<uint32_t>(kMaxFtpFileBytes + 1), 0},
        {"map.jpg\r\nDELE map.jpg", 7, 7},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Connect(), 0);
        // A pointer that is neither null nor usable: finding null afterwards proves that the
        // failing read set it.
        char* buffer = reinterpret_cast<char*>(1);
        uint32_t size[2] = {7, 7};
        EXPECT_EQ(m_stream->ReadFile(c.path, &buffer, size), -1) << c.path;
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size[0], c.reportedLow) << c.path;
        EXPECT_EQ(size[1], c.reportedHigh) << c.path;
    }
    // Sent as it stands, the path with a line break would have given the server a DELE command of
    // its own.
    EXPECT_EQ(CurlCopy("map.jpg"), Content(10000, 1)) << "the file is still there";
}

TEST_F(FtpStreamTest, AStreamReadsOneFilePerConnect) {
    StartServer();
    ASSERT_EQ(Connect(), 0);
    char* buffer = nullptr;
    uint32_t size[2] = {};
    ASSERT_EQ(m_stream->ReadFile("a.bin", &buffer, size), 0);
    m_stream->FreeBuffer(buffer);
    // The first buffer is already released here, and a failed read brings no new one to free.
    EXPECT_EQ(m_stream->ReadFile("b.bin", &buffer, size), -1) << "without a new Connect";
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(m_stream->ReadFile("b.bin", &buffer, size), 0);
    EXPECT_EQ(std::string(buffer, size[0]), Content(5000, 4));
    m_stream->FreeBuffer(buffer);
}

TEST_F(FtpStreamTest, ConnectFailsForAWrongAccountOrNoServer) {
    StartServer();
    EXPECT_EQ(m_stream->Connect("127.0.0.1", m_server.Port(), kUser, "wrong", 10000), -1);
    EXPECT_EQ(m_stream->Connect("127.0.0.1", m_server.Port(), kUser, "pass\r\nSITE x", 10000), -1);
    EXPECT_EQ(m_stream->Connect("user@127.0.0.1", m_server.Port(), kUser, kPassword, 10000), -1);
    // The failed logins leave no connection behind, so the size is 0 although the server is
    // running and has the file.
    EXPECT_EQ(m_stream->GetFileSize("map.jpg"), 0u);
    // Kept from before the stop, so the last Connect aims at a port the server has just left.
    const int port = m_server.Port();
    m_server.Stop();
    EXPECT_EQ(m_stream->Connect("127.0.0.1", port, kUser, kPassword, 10000), -1);
}

TEST_F(FtpStreamTest, AStalledTransferFailsAfterTheReadTimeOut) {
    FtpTestServerOptions options;
    options.writeLimit = 1 << 20;
    options.stallAfter = 100000;
    StartServer(options);
    ASSERT_EQ(Connect(3000), 0);
    std::atomic<int> result{1};
    char* buffer = reinterpret_cast<char*>(1);
    uint32_t size[2] = {};
    // ReadFile blocks until the transfer ends, so it needs its own thread while this one moves the
    // clock.
    std::thread reader([&] { result = m_stream->ReadFile("stall.bin", &buffer, size); });
    // The clock stands until the server has stalled; moving it earlier could end the read before
    // the stall under test.
    ASSERT_TRUE(m_server.WaitForStall(20000));
    // Simulated time runs on from the stall until the reader gives up.
    EXPECT_TRUE(WaitFor([&] {
        m_clock.Advance(100);
        return result != 1;
    }));
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(buffer, nullptr) << "never a buffer of zeros";
    // The size was learned before the data, so it is reported even though the read fails.
    EXPECT_EQ(size[0], 400000u);
}

TEST_F(FtpStreamTest, ADrippingServerHoldsTheReaderNoLongerThanTheFilesSizeAllows) {
    // One byte every 20 ms never trips a stall time-out; the whole transfer's
    // time is bounded by the file's size at a minimum rate instead.
    StartDrippingServer();
    // With a stall time of 3000 ms, the 10000 bytes of map.jpg allow 3000 + 610 = 3610 ms, which
    // the fourth drip passes. The limit of 9 leaves room for drips sent before the reader looks at
    // the clock again.
    ASSERT_EQ(Connect(3000), 0);
    // Each drip moves simulated time on by a second, less than the stall time-out.
    ExpectGaveUp(ReadWhileDripping("map.jpg", [&] { m_clock.Advance(1000); }), 9);
}

// Whatever the file's size allows, a read ends at the caller's cap on the
// whole read, and at once when the caller's flag says so.
TEST_F(FtpStreamTest, AReadEndsAtItsTotalCapOrWhenTheCallerEndsIt) {
    StartDrippingServer();
    for (const bool byFlag : {false, true}) {
        SCOPED_TRACE(byFlag ? "ended by the flag" : "ended by the cap");
        std::atomic<bool> cancel{false};
        // Set anew in each round before any read, because the stream keeps the flag's address and
        // the flag of the round before is gone.
        m_stream->SetReadLimit(5000, &cancel);  // stall.bin at the minimum rate: 3 s + 24 s
        ASSERT_EQ(Connect(3000), 0);
        const DrippedRead read = ReadWhileDripping("stall.bin", [&] {
            if (byFlag) {
                cancel = true;
            } else {
                m_clock.Advance(1000);
            }
        });
        // The cap is passed when the time exceeds 5000 ms, at the sixth drip of 1000 ms; the flag
        // is raised at the first. Each limit allows one drip more.
        ExpectGaveUp(read, byFlag ? 2 : 7);
    }
}

TEST_F(FtpStreamTest, AFileLongerThanItsSizeAnswerFails) {
    FtpTestServerOptions options;
    options.sizeLessBy = 100;
    StartServer(options);
    ASSERT_EQ(Connect(), 0);
    // 10000 bytes less the 100 held back from the answer. The transfer then brings 100 bytes too
    // many, which must fail the read instead of being cut off.
    EXPECT_EQ(m_stream->GetFileSize("map.jpg"), 9900u);
    char* buffer = reinterpret_cast<char*>(1);
    uint32_t size[2] = {};
    EXPECT_EQ(m_stream->ReadFile("map.jpg", &buffer, size), -1) << "a cut file reported as whole";
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(FtpStreamTest, AFileOfAnotherSizeThanItsSizeAnswerFails) {
    // The server answers SIZE 1000 for every file, whatever it holds.
    WriteFile(m_root + "/plus1.bin", Content(1001, 7));
    WriteFile(m_root + "/plus100.bin", Content(1100, 8));
    WriteFile(m_root + "/much.bin", Content(70000, 9));
    WriteFile(m_root + "/less1.bin", Content(999, 10));
    WriteFile(m_root + "/exact.bin", Content(1000, 11));
    FtpTestServerOptions options;
    options.sizeAnswer = 1000;
    StartServer(options);
    // One byte over and one byte under stand beside the exact size, so a length check that is off
    // by one shows up. much.bin brings 70 times the announced size.
    const struct {
        const char* path;
        int result;
    } cases[] = {{"plus1.bin", -1}, {"plus100.bin", -1}, {"much.bin", -1}, {"less1.bin", -1}, {"exact.bin", 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(m_stream->GetFileSize(c.path), 1000u) << c.path;
        char* buffer = reinterpret_cast<char*>(1);
        uint32_t size[2] = {};
        EXPECT_EQ(m_stream->ReadFile(c.path, &buffer, size), c.result) << c.path << ": a cut file reported as whole";
        if (c.result == 0) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(std::string(buffer, 1000), Content(1000, 11));
            m_stream->FreeBuffer(buffer);
        } else {
            EXPECT_EQ(buffer, nullptr) << c.path;
        }
    }
}

TEST_F(FtpStreamTest, AServerThatHoldsItsClosingReplyHoldsTheReaderNoLongerThanTheTimeOut) {
    // The data comes whole; the 226 reply never does.
    FtpTestServerOptions options;
    options.holdFinalReply = true;
    StartServer(options);
    ASSERT_EQ(Connect(2000), 0);
    char* buffer = reinterpret_cast<char*>(1);
    uint32_t size[2] = {};
    // Real time, since nothing here advances the simulated clock. The bound is about 2000 + 610
    // ms, so 10 s leaves room for a slow machine and still lies far below libcurl's minute.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_stream->ReadFile("map.jpg", &buffer, size), -1) << "a transfer the server never confirmed";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    // Shows that the server got as far as its closing reply, so the read did not fail for an
    // earlier reason.
    EXPECT_TRUE(m_server.WaitForHeldReply(1000));
    EXPECT_EQ(buffer, nullptr);
    // The read's time-out (2 s, and the file's size at the minimum rate) bounds
    // the whole read; libcurl's own wait for the reply is a minute.
    EXPECT_LE(seconds, 10) << "the reader was held " << seconds << " s";
}

TEST_F(FtpStreamTest, TheWorkerGivesUpADrippingTransferAndServesTheNextRequest) {
    StartDrippingServer();
    Pieces pieces;
    m_stream->SetDataCallback(&Pieces::Callback, &pieces);
    ASSERT_EQ(m_stream->Open("127.0.0.1", m_server.Port(), kUser, kPassword), 0);
    m_stream->RequestFile("map.jpg");
    // map.jpg must be under way before a.bin is queued: the newest request goes first, and a.bin
    // would otherwise be served without any transfer to give up.
    ASSERT_TRUE(m_server.WaitForDrip(20000));
    m_stream->RequestFile("a.bin");  // 3000 bytes: below the drip
    const std::string next = Content(3000, 3);
    const auto served = [&] {
        const std::string bytes = pieces.Bytes();
        // Only the end is compared, because the part of map.jpg delivered before it was given up
        // comes first. The size check keeps the subtraction from wrapping round.
        return bytes.size() >= next.size() && bytes.compare(bytes.size() - next.size(), next.size(), next) == 0;
    };
    int steps = 0;
    // map.jpg is allowed 15000 + 610 ms, so about 16 steps of a second should do; 200 only keeps a
    // failing test from running on.
    while (!served() && steps < 200) {
        m_server.WaitForDrip(100);  // a drip, or a short wait once dripping has ended
        m_clock.Advance(1000);
        ++steps;
    }
    EXPECT_TRUE(served()) << "the worker still serves the dripping file after " << steps << " s";
}

TEST_F(FtpStreamTest, RequestsQueuedBeforeOpenAreServedNewestFirstInSmallPieces) {
    StartServer();
    Pieces pieces;
    m_stream->SetDataCallback(&Pieces::Callback, &pieces);
    // All three are queued before the worker starts, which makes the order certain; with the
    // worker running it could take a.bin before the others arrive.
    m_stream->RequestFile("a.bin");
    m_stream->RequestFile("b.bin");
    m_stream->RequestFile("c.bin");
    ASSERT_EQ(m_stream->Open("127.0.0.1", m_server.Port(), kUser, kPassword), 0);
    const std::string expected = Content(7000, 5) + Content(5000, 4) + Content(3000, 3);
    // Waits for the count alone, so a wrong order fails in the comparison below and not by running
    // out of time.
    ASSERT_TRUE(WaitFor([&] { return pieces.Bytes().size() >= expected.size(); })) << pieces.Bytes().size();
    EXPECT_EQ(pieces.Bytes(), expected);
    EXPECT_LE(pieces.largestPiece, CZFtpStream::kPieceBytes);
}

TEST_F(FtpStreamTest, OpenWithoutAPasswordIsAnonymousOnTheDefaultPort) {
    FtpTestServerOptions options;
    options.anonymous = true;
    options.port = CZFtpStream::kDefaultFtpPort;
    StartServer(options);
    Pieces pieces;
    m_stream->SetDataCallback(&Pieces::Callback, &pieces);
    // A user without a password does not make an account. The login can succeed only on port 21,
    // where the server listens, and not on the 2121 given here.
    ASSERT_EQ(m_stream->Open("127.0.0.1", 2121, kUser, nullptr), 0) << "the given port is not used";
    m_stream->RequestFile("/map.jpg");
    ASSERT_TRUE(WaitFor([&] { return pieces.Bytes().size() >= 10000; }));
    EXPECT_EQ(pieces.Bytes(), Content(10000, 1));
}

TEST_F(FtpStreamTest, CloseDropsQueuedRequestsAndStopsAStalledTransfer) {
    FtpTestServerOptions options;
    options.stallAfter = 100000;
    StartServer(options);
    Pieces pieces;
    m_stream->SetDataCallback(&Pieces::Callback, &pieces);
    m_stream->RequestFile("a.bin");
    m_stream->Close();
    ASSERT_EQ(m_stream->Open("127.0.0.1", m_server.Port(), kUser, kPassword), 0);
    // Close leaves the data callback in place: it is not set again, yet the bytes of b.bin arrive
    // through it.
    m_stream->RequestFile("b.bin");
    ASSERT_TRUE(WaitFor([&] { return pieces.Bytes().size() >= 5000; }));
    EXPECT_EQ(pieces.Bytes(), Content(5000, 4)) << "the request dropped by Close is not served";

    // At 400000 bytes this file reaches the stall at 100000, which b.bin with its 5000 never did.
    m_stream->RequestFile("stall.bin");
    ASSERT_TRUE(m_server.WaitForStall(20000));
    m_stream->Close();  // returns although the server never finishes
    EXPECT_LT(pieces.Bytes().size(), 5000u + 400000u);
}

TEST_F(FtpStreamTest, OpenFailsForAWrongAccount) {
    StartServer();
    EXPECT_EQ(m_stream->Open("127.0.0.1", m_server.Port(), kUser, "wrong"), -1);
    // The line break would end the password command and start a DELE, so the login must be
    // refused.
    EXPECT_EQ(m_stream->Open("127.0.0.1", m_server.Port(), kUser, "x\r\nDELE map.jpg"), -1);
}

// Needs neither the fixture nor a server: without a connection both calls fail by themselves.
TEST(FtpStreamFactory, CreatesAnUnconnectedStream) {
    IZFtpStream* stream = ZCreateFtpStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFileSize("map.jpg"), 0u);
    char* buffer = nullptr;
    uint32_t size[2] = {};
    EXPECT_EQ(stream->ReadFile("map.jpg", &buffer, size), -1);
    EXPECT_EQ(stream->AddRef(), 2);
    // AddRef answers the new count, but Release the count before it drops: 2, then 1 for the last
    // reference, after which the stream must not be used.
    EXPECT_EQ(stream->Release(), 2);
    EXPECT_EQ(stream->Release(), 1);
}

}  // namespace
