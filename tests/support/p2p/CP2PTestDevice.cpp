/*
 * Plays the device end of a P2P tunnel: clients open streams, and each stream is joined to a TCP
 * service on this machine's loopback. OnChannelData handles what arrives from clients, both
 * control notices and stream data, while the thread running Loop carries the services' output
 * back. Both share m_streams, keyed by connection and stream number and guarded by m_lock. Start
 * registers with the server before that thread runs, and Stop ends the thread before the peers and
 * the link it depends on.
 */
#include "CP2PTestDevice.h"

#include "p2p/TunnelControl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace p2p;

namespace {
ServerLinkOptions FastLink() {
    ServerLinkOptions options;
    options.receiveWaitMs = 20;
    return options;
}

// The service sees the end now; the descriptor closes once the loop lets go of it.
void EndStream(const std::shared_ptr<UniqueFd>& socket) { shutdown(socket->get(), SHUT_RDWR); }
}  // namespace

CP2PTestDevice::CP2PTestDevice() : m_link(SystemClock(), FastLink()) {}

CP2PTestDevice::~CP2PTestDevice() { Stop(); }

bool CP2PTestDevice::Start(uint16_t serverPort, std::string& error, const std::string& serverHost) {
    PeerConnectionOptions options;
    options.localAddresses = std::string();
    m_peers = std::make_unique<CPeerConnections>(m_link, options);
    PeerCallbacks callbacks;
    callbacks.onChannelData = [this](int connection, uint16_t channel, uint16_t sub, const uint8_t* data,
                                     size_t length) { return OnChannelData(connection, channel, sub, data, length); };
    callbacks.onClosed = [this](int connection, int) { OnConnectionClosed(connection); };
    if (!m_link.Start(serverHost, serverPort, nullptr, 0) || !m_peers->Start(callbacks)) {
        error = "the test device cannot start";
        return false;
    }
    // Up to 1000 waits of 10 ms, about 10 seconds, for the link to report status 1.
    for (int wait = 0; wait < 1000 && m_link.Status() != 1; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_link.Status() != 1) {
        error = "the test device did not register with the server";
        return false;
    }
    // Stop leaves its request set; without this, Loop would end at once after a restart.
    ResetStopRequest();
    return StartNamedThread("p2p-test-device", [this] { Loop(); });
}

// The thread goes first because Loop sends through m_peers. The streams are cleared last, when
// neither the peers nor the loop are running. m_peers is null if Start was not called.
void CP2PTestDevice::Stop() {
    RequestStop();
    JoinThreads();
    if (m_peers) m_peers->Stop();
    m_link.Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams.clear();
}

int CP2PTestDevice::OpenStreams() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_streams.size());
}

// Returns 0 for whatever is dealt with, including data for unknown streams and notices that do not
// parse, and -1 only while m_held is set.
int CP2PTestDevice::OnChannelData(int connection, uint16_t channel, uint16_t subChannel, const uint8_t* data,
                                  size_t length) {
    if (m_held) return -1;  // not taken: offered again later
    std::lock_guard<std::mutex> guard(m_lock);
    // Outside the control channel, the channel number is the stream number the client chose when
    // opening.
    if (channel != kTunnelControlChannel) {
        auto found = m_streams.find({connection, channel});
        if (found == m_streams.end()) return 0;
        // Loopback: a blocking write of a block is short.
        for (size_t done = 0; done < length;) {
            // MSG_NOSIGNAL turns a write to a service that has hung up into an error; otherwise
            // SIGPIPE could end the whole test process. A partial write moves `done` on and the
            // rest follows.
            ssize_t written = send(found->second->get(), data + done, length - done, MSG_NOSIGNAL);
            if (written <= 0) break;
            done += static_cast<size_t>(written);
        }
        return 0;
    }
    uint16_t streamId = 0;
    std::string address;
    uint16_t port = 0;
    if (subChannel == kTunnelClose && ParseTunnelStreamId(data, length, streamId)) {
        auto found = m_streams.find({connection, streamId});
        if (found != m_streams.end()) {
            EndStream(found->second);
            // Removing the entry here makes a later Forget fail, so Loop does not answer the
            // client's close with one of its own.
            m_streams.erase(found);
        }
        return 0;
    }
    if (subChannel != kTunnelOpen || !ParseTunnelOpen(data, length, streamId, address, port)) return 0;
    auto service = std::make_shared<UniqueFd>(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // the device's own loopback, whatever the notice says
    // The connection is made before this call returns, so data that comes next finds its stream.
    // If it fails, no entry is stored and later data for that number is dropped.
    if (!service->valid() || connect(service->get(), reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) return 0;
    m_streams[{connection, streamId}] = std::move(service);
    return 0;
}

void CP2PTestDevice::OnConnectionClosed(int connection) {
    // A client that goes away may not have said goodbye to each stream.
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (it->first.first != connection) {
            ++it;
            continue;
        }
        EndStream(it->second);
        // erase returns the next entry; the old iterator is no longer valid.
        it = m_streams.erase(it);
    }
}

// Each round copies the streams under m_lock, then polls and sends without it, so OnChannelData is
// not held up. The three vectors share one index. The shared pointers keep every polled descriptor
// open, so its number cannot pass to another socket during the round.
void CP2PTestDevice::Loop() {
    std::vector<uint8_t> buffer(10400);
    while (!WaitForStop(0)) {
        std::vector<pollfd> fds;
        std::vector<std::pair<int, uint16_t>> keys;
        std::vector<std::shared_ptr<UniqueFd>> sockets;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (auto& stream : m_streams) {
                fds.push_back({stream.second->get(), POLLIN, 0});
                keys.push_back(stream.first);
                sockets.push_back(stream.second);
            }
        }
        // With nothing to poll, a short wait for the stop request keeps the loop from spinning.
        if (fds.empty()) {
            WaitForStop(10);
            continue;
        }
        // The 20 ms limit also bounds how long a newly opened stream waits to join the polled set.
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t read = recv(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (read > 0) {
                m_peers->Send(keys[i].first, keys[i].second, 0, buffer.data(), static_cast<size_t>(read));
                continue;
            }
            // These errors are passing, so the stream stays. A read of 0, the service's end, or
            // any other error goes on to close it.
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            // Only the side that removes the entry ends the stream, so the client gets at most one
            // notice for it from here.
            if (!Forget(keys[i], sockets[i])) continue;  // the peer closed it already
            uint8_t notice[kTunnelControlBytes];
            m_peers->Send(keys[i].first, kTunnelControlChannel, kTunnelClose, notice,
                          BuildTunnelClose(notice, keys[i].second));
        }
    }
}

// Comparing the socket as well as the key matters when a client closes stream 5 and opens a new 5
// after Loop took its copy: the old socket's end must not remove the new stream.
bool CP2PTestDevice::Forget(const std::pair<int, uint16_t>& key, const std::shared_ptr<UniqueFd>& socket) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_streams.find(key);
    if (found == m_streams.end() || found->second != socket) return false;
    m_streams.erase(found);
    return true;
}
