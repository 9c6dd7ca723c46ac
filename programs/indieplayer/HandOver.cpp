/*
 * The sending side of the hand-over, with the socket path and message format. An empty path still
 * makes a message, four zero bytes, which the running player answers like any other.
 */
#include "indieplayer/HandOver.h"

#include "indieplayer/CLocalSocketName.h"

#include <QLocalSocket>

std::string PlayerSocketPath(const std::string& runtimeFolder) {
    return runtimeFolder.empty() ? "" : runtimeFolder + "player.sock";
}

std::string HandOverMessage(const std::string& path) {
    const std::string body = path.substr(0, kMaxHandOverBytes);
    const uint32_t length = uint32_t(body.size());
    std::string message;
    // Lowest byte first: a length of 4096 (0x1000) is sent as 00 10 00 00.
    for (int shift = 0; shift < 32; shift += 8) message.push_back(char((length >> shift) & 0xFF));
    return message + body;
}

bool HandOverToRunningPlayer(const std::string& socketPath, const std::string& path, int timeoutMs) {
    // Must live until the connection is made, as the name may lead through its open descriptor.
    const CLocalSocketName name(socketPath);
    if (name.Name().empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name.Name()));
    if (!socket.waitForConnected(timeoutMs)) return false;
    const std::string message = HandOverMessage(path);
    socket.write(message.data(), qint64(message.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The player answers one byte once it has taken the path.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "1";
}
