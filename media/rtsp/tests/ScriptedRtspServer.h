#pragma once
// A one-connection RTSP peer on 127.0.0.1 that answers each request with the next
// scripted reply, for answers a real server would not give. "{cseq}" in a reply becomes
// the request's CSeq; a reply "CLOSE" closes the connection (the replies after it go to
// the next connection); a reply "SILENT" answers nothing; a reply that ends in "<CLOSE>"
// is sent without that mark and then the connection is closed. "$" frames that the client sends
// (its RTCP reports) are kept apart from the requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/peers/LoopbackPort.h"

namespace rtsp {

class ScriptedRtspServer {
public:
    explicit ScriptedRtspServer(std::vector<std::string> replies) : m_replies(std::move(replies)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        m_port = BindLoopback(m_listener, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedRtspServer() {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_connection >= 0) shutdown(m_connection, SHUT_RDWR);
        }
        m_thread.join();
    }

    uint16_t Port() const { return m_port; }
    std::string Url(const std::string& credentials = "") const {
        return "rtsp://" + credentials + "127.0.0.1:" + std::to_string(m_port) + "/test";
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    // The "$" frames received, each with its 4-byte header.
    std::vector<std::string> Frames() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_frames;
    }

private:
    void Serve() {
        size_t next = 0;
        while (next < m_replies.size()) {
            int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0) return;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_connection = connection;
            }
            std::string input;
            while (next < m_replies.size()) {
                const std::string& reply = m_replies[next++];
                size_t end = std::string::npos;
                while (true) {
                    TakeFrames(input);
                    if (!input.empty() && input[0] != '$' && (end = input.find("\r\n\r\n")) != std::string::npos) break;
                    char buffer[4096];
                    ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        Finish(connection);
                        return;
                    }
                    input.append(buffer, static_cast<size_t>(got));
                }
                std::string request = input.substr(0, end + 4);
                input.erase(0, end + 4);
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_requests.push_back(request);
                }
                if (reply == "CLOSE") break;
                if (reply == "SILENT") continue;
                std::string cseq;
                size_t at = request.find("CSeq: ");
                if (at != std::string::npos) cseq = request.substr(at + 6, request.find("\r\n", at) - at - 6);
                std::string text = reply;
                for (size_t pos; (pos = text.find("{cseq}")) != std::string::npos;) text.replace(pos, 6, cseq);
                const std::string closeMark = "<CLOSE>";
                bool closeAfter = text.size() >= closeMark.size() &&
                                  text.compare(text.size() - closeMark.size(), closeMark.size(), closeMark) == 0;
                if (closeAfter) text.erase(text.size() - closeMark.size());
                send(connection, text.data(), text.size(), MSG_NOSIGNAL);
                if (closeAfter) break;
            }
            Finish(connection);
        }
    }
    void TakeFrames(std::string& input) {
        while (input.size() >= 4 && input[0] == '$') {
            size_t length = static_cast<size_t>(static_cast<uint8_t>(input[2]) << 8 | static_cast<uint8_t>(input[3]));
            if (input.size() < 4 + length) return;
            std::lock_guard<std::mutex> guard(m_lock);
            m_frames.push_back(input.substr(0, 4 + length));
            input.erase(0, 4 + length);
        }
    }
    void Finish(int connection) {
        std::lock_guard<std::mutex> guard(m_lock);
        close(connection);
        m_connection = -1;
    }

    std::vector<std::string> m_replies;
    int m_listener = -1;
    int m_connection = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_frames;
};

}  // namespace rtsp
