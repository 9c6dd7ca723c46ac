/*
 * Receives file paths from later starts over a local socket. Each pending connection has its
 * peer's user checked before any byte is read, then waits in Read until the whole message is
 * buffered. The answer byte goes out before the receiver runs, so the sender need not wait for the
 * file to open.
 */
#include "indieplayer/CHandOverServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "indieplayer/CLocalSocketName.h"
#include "indieplayer/HandOver.h"

#include <QLocalSocket>

bool PeerIsThisUser(qintptr socketDescriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == getuid();
}

CHandOverServer::CHandOverServer(Receiver received, QObject* parent)
    : QLocalServer(parent), m_received(std::move(received)) {
    QObject::connect(this, &QLocalServer::newConnection, this, [this] { OnConnection(); });
}

bool CHandOverServer::Listen(const std::string& socketPath) {
    const CLocalSocketName name(socketPath);
    if (name.Name().empty()) return false;
    // Only the owner may connect (the folder is 0700 as well).
    setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(QString::fromStdString(name.Name()));
    return listen(QString::fromStdString(name.Name()));
}

void CHandOverServer::OnConnection() {
    while (QLocalSocket* socket = nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            std::fprintf(stderr, "ZevoIndiePlayer: refused a hand-over from another user\n");
            socket->abort();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(socket); });
        // Bytes that came before readyRead was connected may raise no further signal, so look once
        // right away.
        Read(socket);
    }
}

void CHandOverServer::Read(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) return;
    // Peeking leaves the length in the buffer, so a call that finds the message incomplete can
    // start over on the next readyRead.
    const QByteArray head = socket->peek(4);
    uint32_t length = 0;
    // Builds the length from the last byte down: 02 00 00 00 gives 2. The cast keeps bytes above
    // 0x7F from turning negative.
    for (int i = 3; i >= 0; --i) length = (length << 8) | uint8_t(head[i]);
    if (length > kMaxHandOverBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length)) return;
    socket->read(4);
    const QByteArray body = socket->read(length);
    socket->write("1", 1);
    socket->flush();
    socket->disconnectFromServer();
    if (m_received) m_received(body.toStdString());
}
