// The local player window, loaded from the installation as its launcher
// loads it (ZevoPlayer.so beside the program) and shown without a file.
#include <memory>

#include "platform/ProcessPaths.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowHandle.h"
#include "player/IZPlayerWnd.h"
#include "tests/tour/TourRows.h"

namespace {

struct TourPlayer {
    SharedLibrary library;
    IZPlayerWnd* player = nullptr;
};

TourPlayer& Player() {
    static TourPlayer player;
    return player;
}

void OpenPlayer() {
    TourPlayer& tour = Player();
    if (!tour.library.IsOpen()) tour.library.Open(FolderOfPath(ExecutablePath()) + "ZevoPlayer.so");
    auto create = reinterpret_cast<ZCreatePlayerWndFn>(tour.library.Symbol(kCreatePlayerWndSymbol));
    if (create == nullptr) return;
    tour.player = create();
    if (tour.player != nullptr) tour.player->Create(nullptr);
}

QWidget* PlayerWindow() { return Player().player ? WidgetFromHandle(Player().player->GetWnd()) : nullptr; }

void ClosePlayer(QWidget*) {
    TourPlayer& tour = Player();
    if (tour.player != nullptr) tour.player->Destroy();
    tour.player = nullptr;
}

}  // namespace

void AddPlayerStops(std::vector<TourStop>& stops, std::function<QWidget*()>) {
    stops.push_back({"Local player", OpenPlayer, PlayerWindow, nullptr, ClosePlayer});
}
