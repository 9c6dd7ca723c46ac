/*
 * Checks the path, follows a symbolic link to its target, then sends one asynchronous D-Bus call
 * whose reply handler reports the outcome and starts xdg-open if the call failed. Without a
 * session bus xdg-open starts at once, and the callback then runs before the function returns.
 */
#include "messagewnd/FolderOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

constexpr int kFileManagerTimeoutMs = 5000;

void OpenWithXdgOpen(const QString& folder) { QProcess::startDetached("xdg-open", {folder}); }

}  // namespace

bool OpenFolderOfPath(const std::string& path, std::function<void(bool)> done) {
    const size_t slash = path.rfind('/');
    // A bare name and a file directly under the root, such as "/cam.mkv", are both refused.
    if (slash == std::string::npos || slash == 0) return false;
    const QString folder = QString::fromStdString(path.substr(0, slash));
    if (!QFileInfo(folder).isDir()) return false;
    // For a link /a/latest.mkv to /b/cam.mkv the check above tested /a, while the request and the
    // fallback use /b.
    QFileInfo file(QString::fromStdString(path));
    const QString item = file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath();
    const QString itemFolder = QFileInfo(item).absolutePath();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenWithXdgOpen(itemFolder);
        if (done) done(false);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
    // Asynchronous: the user-interface thread never waits for the file manager.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs),
                                                QCoreApplication::instance());  // deletes itself when answered
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, itemFolder, done](QDBusPendingCallWatcher*) {
                         // No answer within the timeout counts as an error too, just like a
                         // missing service.
                         const bool taken = !watcher->isError();
                         if (!taken) OpenWithXdgOpen(itemFolder);
                         if (done) done(taken);
                         watcher->deleteLater();
                     });
    return true;
}
