#pragma once
// The running player's end of the hand-over: listens on the user's private
// socket and hands every path a process of the same user sends to `received`
// on the user-interface thread. Connections of other users are closed unread.
#include <functional>
#include <string>

#include <QLocalServer>

class CHandOverServer : public QLocalServer {
public:
    using Receiver = std::function<void(const std::string& path)>;

    CHandOverServer(Receiver received, QObject* parent = nullptr);

    // Listens at `socketPath`, replacing a socket an ended player left there
    // (the caller holds the single-instance lock). False when it cannot.
    bool Listen(const std::string& socketPath);

private:
    void OnConnection();
    void Read(QLocalSocket* socket);

    Receiver m_received;
};

// Whether the process at the other end of the local socket runs as this user.
bool PeerIsThisUser(qintptr socketDescriptor);
