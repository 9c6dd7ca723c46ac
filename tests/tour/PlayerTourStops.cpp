// The local player window, loaded from the installation as its launcher
// loads it (ZevoPlayer.so beside the program) and shown without a file. It
// speaks the client's language: a Chinese text in the English tour shows as
// a message over it, which the tour lists as the stop's fault.
#include <memory>
#include <string>

#include <QMessageBox>
#include <QStringList>

#include "language/IZLanguage.h"

#include "platform/ProcessPaths.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowHandle.h"
#include "player/IZPlayerWnd.h"
#include "tests/tour/TourLanguage.h"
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

bool ClientSpeaksEnglish() {
    IZLanguage* language = ZevoCreateLanguage();
    if (language == nullptr) return false;
    const bool english = language->GetTextA("public", "p_OK") == "OK";
    language->Release();
    return english;
}

void CheckLanguage(QWidget* player) {
    if (!ClientSpeaksEnglish()) return;
    QStringList texts;
    for (const std::string& text : tour::ChineseTexts(player)) texts << QString::fromStdString(text);
    if (texts.isEmpty()) return;
    QMessageBox box(QMessageBox::Warning, "Language", "Chinese texts in English: " + texts.join("; "),
                    QMessageBox::Close, player);
    box.exec();
}

void ClosePlayer(QWidget*) {
    TourPlayer& tour = Player();
    if (tour.player != nullptr) tour.player->Destroy();
    tour.player = nullptr;
}

}  // namespace

void AddPlayerStops(std::vector<TourStop>& stops, std::function<QWidget*()>) {
    stops.push_back({"Local player", OpenPlayer, PlayerWindow, CheckLanguage, ClosePlayer});
}
