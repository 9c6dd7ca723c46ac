// The simulator checked with a raw socket client, so tests of the client can trust it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimFrameIo.h"

using namespace cmssim;

namespace {

// A blocking loopback TCP client that shares nothing with the client under test but the
// simulator's own frame and message code. One object is one connection, and a test needing a fresh
// connection makes another.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // After a failed connect the descriptor is closed at once and set to -1, so Connected() is
        // false and the destructor doesn't close the same number again.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        // This limit covers a test that calls ClosedByPeer() without reading first: the recv there
        // gives up after two seconds instead of hanging the run.
        timeval limit{2, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    bool Send(uint32_t sequence, const SimMessage& message) {
        return SimFrameIo::WriteAll(m_fd, SimFrameIo::Encode(sequence, message.Print()));
    }
    // The bytes go out without Encode, so a test can send a frame it has damaged on purpose.
    bool SendBytes(const std::string& bytes) { return SimFrameIo::WriteAll(m_fd, bytes); }
    // Nothing on time-out, end of connection or a broken frame.
    std::optional<SimFrame> Receive(int timeoutMs = 2000) {
        // Splits milliseconds into seconds and microseconds: 150 gives {0, 150000} and 2000 gives
        // {2, 0}. A zero limit means no limit to the socket, so 0 would wait for ever. The option
        // stays set, so it also governs a later ClosedByPeer().
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SimFrame frame;
        if (SimFrameIo::Read(m_fd, frame) != FrameReadResult::Frame) return std::nullopt;
        return frame;
    }
    // Nothing comes back both when no frame arrives and when its body doesn't parse. In the second
    // case sequence has already been written.
    std::optional<SimMessage> ReceiveMessage(uint32_t* sequence = nullptr) {
        std::optional<SimFrame> frame = Receive();
        if (!frame) return std::nullopt;
        if (sequence) *sequence = frame->sequence;
        return SimMessage::Parse(frame->body);
    }
    // recv gives 0 on an orderly end of the stream, while a time-out or a reset gives -1 and
    // waiting data gives 1. Read the expected frames first, since a byte left over makes this
    // false and is consumed.
    bool ClosedByPeer() {
        char byte;
        return ::recv(m_fd, &byte, 1, 0) == 0;
    }

private:
    int m_fd = -1;
};

SimMessage Login(const std::string& user, const std::string& password) {
    SimMessage login("ClientUserLogin");
    login.Add("username", user);
    login.Add("password", password);
    login.Add("cuVersion", 7);
    return login;
}

// GoogleTest builds a new fixture for each test, so users, recorded requests and connection
// numbers start afresh. The fatal assertion in SetUp keeps a test body from running against a
// simulator that did not start.
struct SimulatorTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(sim.Start()) << sim.LastError(); }
    CmsSimulator sim;
};

TEST(SimMessageTest, PrintsTheCommandMessageShapeAndParsesItBack) {
    SimMessage message("X");
    message.Add("a", "1");
    EXPECT_EQ(message.Print(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<message type=\"X\">\n    <a>1</a>\n</message>\n");
    // Elements, their attributes (the last one set) and the type come back.
    SimMessage list("GetStoreLogResponse");
    // Add returns a reference to the new element inside the message, so attributes and children
    // set through it show up in Print().
    SimElement& items = list.Add("items");
    items.SetAttribute("count", "2");
    items.SetAttribute("count", "3");
    items.Add("item", "p");
    items.Add("item", "q");
    std::optional<SimMessage> parsed = SimMessage::Parse(list.Print());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Type(), "GetStoreLogResponse");
    ASSERT_NE(parsed->Fields().Child("items"), nullptr);
    EXPECT_EQ(parsed->Fields().Child("items")->Attribute("count"), "3");
    ASSERT_EQ(parsed->Fields().Child("items")->Children().size(), 2u);
    EXPECT_EQ(parsed->Fields().Child("items")->Children()[1].Text(), "q");
    EXPECT_FALSE(parsed->Fields().Attribute("type"));  // the type stays the message's own
    parsed->SetType("Other");
    // Printing and parsing again proves that SetType changes what is written, not just what Type()
    // reports.
    EXPECT_EQ(SimMessage::Parse(parsed->Print())->Type(), "Other");
    // An unclosed message and a foreign root are refused, but a message without a type still
    // parses and has to be asked with HasType().
    EXPECT_FALSE(SimMessage::Parse("<message type='x'>"));
    EXPECT_FALSE(SimMessage::Parse("<other/>"));
    EXPECT_FALSE(SimMessage::Parse("<message/>")->HasType());
}

TEST_F(SimulatorTest, LoginAndHeartbeatAreAnsweredWithTheRequestSequence) {
    // The last two numbers come back in the login answer, 37 as usrPermissions and 6 as
    // moduleSets.
    sim.AddUser({"alice", "secret", 37, 6});
    RawClient client(sim.Port());
    ASSERT_TRUE(client.Connected());
    // 41 is far from where a counter would start, so an answer numbered by the simulator itself
    // would not match by luck.
    ASSERT_TRUE(client.Send(41, Login("alice", "secret")));
    uint32_t sequence = 0;
    std::optional<SimMessage> answer = client.ReceiveMessage(&sequence);
    ASSERT_TRUE(answer);
    EXPECT_EQ(sequence, 41u);
    EXPECT_EQ(answer->Type(), "ClientUserLoginResponse");
    EXPECT_EQ(answer->FieldInt("resultCode"), 0);
    EXPECT_EQ(answer->FieldInt("usrPermissions"), 37);
    EXPECT_EQ(answer->FieldInt("moduleSets"), 6);
    EXPECT_EQ(answer->Field("domainId"), "1000");
    ASSERT_EQ(sim.IssuedSessions().size(), 1u);
    // The simulator makes up the session id, so the test compares it with the simulator's own list
    // instead of a fixed text.
    EXPECT_EQ(answer->Field("sessionId"), sim.IssuedSessions()[0]);

    SimMessage heart("CuHeart");
    heart.Add("sessionId", *answer->Field("sessionId"));
    ASSERT_TRUE(client.Send(42, heart));
    answer = client.ReceiveMessage(&sequence);
    ASSERT_TRUE(answer);
    EXPECT_EQ(sequence, 42u);
    EXPECT_EQ(answer->Type(), "CuHeartResponse");
    // The time differs from run to run, so its presence is enough.
    EXPECT_TRUE(answer->Field("serverTime"));

    std::vector<SimRequest> logins = sim.RequestsOfType("ClientUserLogin");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].message.Field("password"), "secret");
    // Connections are numbered from 1 in the order they are accepted.
    EXPECT_EQ(logins[0].connection, 1);
}

TEST_F(SimulatorTest, LoginRefusalsAndRedirect) {
    sim.AddUser({"alice", "secret", 1, 0});
    // The settings are read, changed and set back, so values not named here, such as
    // badPasswordCode, keep what they had.
    SimLoginSettings settings = sim.LoginSettings();
    // Login() sends cuVersion 7, below this minimum, yet login 3 still gets code 0: the simulator
    // reports the minimum and leaves the judgement to the client.
    settings.cuMinVersion = 9;
    settings.cmsVersion = 12;
    sim.SetLoginSettings(settings);
    RawClient client(sim.Port());

    client.Send(1, Login("alice", "wrong"));
    EXPECT_EQ(client.ReceiveMessage()->FieldInt("resultCode"), settings.badPasswordCode);

    // A set code refuses even a right password, and the versions travel with the refusal. Setting
    // 0 ends it.
    sim.RefuseLogin(319);
    client.Send(2, Login("alice", "secret"));
    std::optional<SimMessage> answer = client.ReceiveMessage();
    EXPECT_EQ(answer->FieldInt("resultCode"), 319);
    EXPECT_EQ(answer->FieldInt("cuMinVersion"), 9);
    EXPECT_EQ(answer->FieldInt("cmsVersion"), 12);
    sim.RefuseLogin(0);

    // The last argument is how many logins are redirected. With 1, login 3 gets cmsType 1 and the
    // other server's address, and login 4 is an ordinary login again with cmsType 0 and a session
    // id.
    sim.RedirectLogin("127.0.0.1", 4321, 1);
    client.Send(3, Login("alice", "secret"));
    answer = client.ReceiveMessage();
    EXPECT_EQ(answer->FieldInt("resultCode"), 0);
    EXPECT_EQ(answer->FieldInt("cmsType"), 1);
    EXPECT_EQ(answer->Field("cssIP"), "127.0.0.1");
    EXPECT_EQ(answer->FieldInt("cssPort"), 4321);
    client.Send(4, Login("alice", "secret"));
    answer = client.ReceiveMessage();
    EXPECT_EQ(answer->FieldInt("cmsType"), 0);
    EXPECT_TRUE(answer->Field("sessionId"));
}

TEST_F(SimulatorTest, ScriptedAnswersLateRepliesSilenceAndPushes) {
    SimMessage canned("GetThingResponse");
    canned.Add("resultCode", 0);
    canned.Add("thing", "x");
    sim.SetAnswer("GetThing", canned);
    // A handler that returns nothing leaves the request unanswered but recorded, which lets the
    // test answer it later with Reply.
    sim.SetHandler("Slow", [](CmsSimulator&, const SimRequest&) { return std::optional<SimMessage>(); });
    RawClient client(sim.Port());

    client.Send(5, SimMessage("GetThing"));
    uint32_t sequence = 0;
    EXPECT_EQ(client.ReceiveMessage(&sequence)->Field("thing"), "x");
    EXPECT_EQ(sequence, 5u);

    client.Send(6, SimMessage("Slow"));
    // Waiting comes first because RequestsOfType("Slow")[0] below needs the request to be recorded
    // already.
    ASSERT_TRUE(sim.WaitForRequests("Slow", 1, 2000));
    EXPECT_FALSE(client.Receive(100));
    // The recorded request tells Reply where to send and under which sequence, hence 6. MakeAnswer
    // forms the type "SlowResponse" from "Slow" and takes 3 as the result code.
    ASSERT_TRUE(sim.Reply(sim.RequestsOfType("Slow")[0], CmsSimulator::MakeAnswer(sim.RequestsOfType("Slow")[0], 3)));
    std::optional<SimMessage> late = client.ReceiveMessage(&sequence);
    EXPECT_EQ(sequence, 6u);
    EXPECT_EQ(late->Type(), "SlowResponse");
    EXPECT_EQ(late->FieldInt("resultCode"), 3);

    sim.SetSilent(true);
    client.Send(7, SimMessage("GetThing"));
    EXPECT_FALSE(client.Receive(150));
    // Silence stops the answers, not the recording: the requests with sequences 5 and 7 make two.
    // The 150 ms wait above gives the second one time to arrive.
    EXPECT_EQ(sim.RequestsOfType("GetThing").size(), 2u);
    sim.SetSilent(false);

    SimMessage push("NotifyModifyDomain");
    push.Add("domainId", "1000");
    // Push returns the number of connections it reached, and 99 is the sequence the pushed frame
    // carries.
    EXPECT_EQ(sim.Push(push, 99), 1);
    EXPECT_EQ(client.ReceiveMessage(&sequence)->Type(), "NotifyModifyDomain");
    EXPECT_EQ(sequence, 99u);

    sim.DropConnections();
    EXPECT_TRUE(client.ClosedByPeer());
    RawClient second(sim.Port());
    // The count includes the dropped first connection, so the second client makes it 2.
    ASSERT_TRUE(sim.WaitForAccepted(2, 2000));
    // The canned answer for GetThing outlives the dropped connections.
    second.Send(8, SimMessage("GetThing"));
    EXPECT_TRUE(second.ReceiveMessage());
}

TEST_F(SimulatorTest, BrokenFramesEndTheConnection) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string badMagic = SimFrameIo::Encode(1, SimMessage("A").Print());
    // Damaging the first byte spoils the frame's magic and leaves the rest valid. The other two
    // cases have a sound frame around a body that is no message.
    badMagic[0] = 'x';
    std::string empty = SimFrameIo::Encode(1, "");
    std::string notXml = SimFrameIo::Encode(1, "hello");
    for (const Case& item : {Case{"bad magic", badMagic}, Case{"empty body", empty}, Case{"not xml", notXml}}) {
        // Every case needs its own client, since the broken frame ends the connection it came on.
        RawClient client(sim.Port());
        client.SendBytes(item.bytes);
        // A recv of 0 as the first read also shows that no answer was sent before the close.
        EXPECT_TRUE(client.ClosedByPeer()) << item.name;
    }
    EXPECT_TRUE(sim.Requests().empty());
}

TEST(SimConfigFileTest, ReadsUsersRedirectAndCannedAnswers) {
    std::string error;
    std::optional<SimConfigFile> config = SimConfigFile::Parse(
        "<cmsSimulator port='7000'><login domainName='D' cmsVersion='5'/>"
        "<user name='a' password='b' permissions='0x25' moduleSets='3'/>"
        "<redirect host='127.0.0.1' port='7001' times='2'/>"
        "<answer request='GetAllArea'><message type='GetAllAreaResponse'><resultCode>0</resultCode>"
        "<areas><area>1</area></areas></message></answer></cmsSimulator>",
        error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->port, 7000);
    EXPECT_EQ(config->login.domainName, "D");
    EXPECT_EQ(config->login.cmsVersion, 5);
    ASSERT_EQ(config->login.users.size(), 1u);
    // Permissions may be written in hexadecimal: '0x25' is read as 37.
    EXPECT_EQ(config->login.users[0].permissions, 0x25u);
    EXPECT_EQ(config->redirectPort, 7001);
    EXPECT_EQ(config->redirectTimes, 2);
    ASSERT_EQ(config->answers.size(), 1u);
    EXPECT_EQ(config->answers[0].answer.Fields().Child("areas")->Child("area")->Text(), "1");

    // In turn: a port above 65535, a foreign root, permissions that are no number, an answer
    // without its message, and XML that breaks off.
    for (const char* bad :
         {"<cmsSimulator port='70000'/>", "<other/>", "<cmsSimulator><user permissions='x'/></cmsSimulator>",
          "<cmsSimulator><answer request='A'/></cmsSimulator>", "<cmsSimulator"}) {
        EXPECT_FALSE(SimConfigFile::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // The sample file in the source tree has to stay loadable, so an edit there can fail this
    // test.
    EXPECT_TRUE(SimConfigFile::Load(ZEVO_SOURCE_DIR "/tests/support/cms/cms_simulator.xml", error)) << error;
}

}  // namespace
