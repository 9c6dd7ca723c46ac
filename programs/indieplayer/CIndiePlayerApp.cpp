/*
 * Decides by a per-user lock whether this start becomes the player or only passes its path on. The
 * holder loads the player library, listens for hand-overs and then stays in DoModal; paths sent
 * meanwhile are opened in that same window. The order matters: the lock comes before the socket,
 * and the server closes before the player is destroyed.
 */
#include "indieplayer/CIndiePlayerApp.h"

#include <cstdio>

#include "common/StringUtil.h"
#include "indieplayer/CHandOverServer.h"
#include "indieplayer/HandOver.h"
#include "platform/ProcessPaths.h"
#include "platform/SingleInstanceLock.h"
#include "platform/UserFolders.h"
#include "platform/ui/WindowHandle.h"
#include "player/IZPlayerWnd.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

namespace {

// Applies to each wait of the hand-over separately: connecting, writing and the answer can
// together take up to 15 seconds.
constexpr int kHandOverTimeoutMs = 5000;

int Fail(const std::string& why) {
    std::fprintf(stderr, "ZevoIndiePlayer: %s\n", why.c_str());
    return 1;
}

// The running player comes to the front, its task bar entry asking for attention.
void Raise(IZPlayerWnd& player) {
    QWidget* window = WidgetFromHandle(player.GetWnd());
    if (window == nullptr) return;
    window->raise();
    window->activateWindow();
    QApplication::alert(window);
}

}  // namespace

int CIndiePlayerApp::Run(const std::string& path) {
    const std::string runtime = UserRuntimeDir();
    if (runtime.empty()) return Fail("no private runtime folder");
    const std::string socketPath = PlayerSocketPath(runtime);
    SingleInstanceLock lock;
    switch (lock.Acquire("ZevoIndiePlayer", runtime)) {
    case SingleInstanceLock::Outcome::Failed:
        return Fail(lock.Error());
    // The exit status is 0 even when the hand-over fails; only stderr tells.
    case SingleInstanceLock::Outcome::HeldElsewhere:
        // A player that has not yet shown its window gets nothing.
        if (!HandOverToRunningPlayer(socketPath, path, kHandOverTimeoutMs))
            std::fprintf(stderr, "ZevoIndiePlayer: the running player did not take the file\n");
        return 0;
    case SingleInstanceLock::Outcome::Acquired:
        break;
    }

    const std::string folder = FolderOfPath(ExecutablePath());
    if (!m_library.Open(folder + "ZevoPlayer.so")) return Fail("cannot load " + folder + "ZevoPlayer.so");
    auto create = reinterpret_cast<ZCreatePlayerWndFn>(m_library.Symbol(kCreatePlayerWndSymbol));
    if (create == nullptr) return Fail("ZevoPlayer.so has no ZCreatePlayerWnd");
    IZPlayerWnd* player = create();
    if (player == nullptr) return Fail("the player could not be made");

    // The callback keeps a bare pointer to the player, so it must not run after Destroy. An empty
    // path, from a start without a file, skips OpenFile and just raises the window.
    CHandOverServer server([player](const std::string& handed) {
        if (!handed.empty()) {
            int32_t result = player->OpenFile(Utf8ToWide(handed).c_str());
            std::printf("ZevoIndiePlayer: handed over %s (%d)\n", handed.c_str(), result);
            std::fflush(stdout);
        }
        Raise(*player);
    });
    // Not fatal: this player still plays its own file without a socket.
    if (!server.Listen(socketPath)) std::fprintf(stderr, "ZevoIndiePlayer: later starts cannot hand files over\n");
    std::printf("ZevoIndiePlayer: playing %s\n", path.c_str());
    std::fflush(stdout);
    const QIcon icon(QString::fromStdString(folder + "tav/picture/history/cu_local_play.jpg"));
    player->DoModal(Utf8ToWide(path).c_str(), &icon);
    // Stops taking connections while the player the callback uses still exists.
    server.close();
    player->Destroy();
    return 0;
}
