// How long the operator waits on loopback: from the login (ClientUserLogin
// sent) to a filled organisation tree, and from the double-click on a channel
// to the first painted picture in the selected cell. The plug-in is loaded by
// the client's host from the build's installation folder; the CMS is the
// simulator with the sample organisation, the camera GStreamer's test server.
// References in the same run: the session's login alone (no tables, no tree),
// and ffmpeg's whole process to its first picture decoded from the same camera.
//
// Usage: LiveVideoBenchmark [rounds]      (default 5; headless unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "client/CZNetClient.h"
#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "device/ZevoDevice.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/EnterTemporaryInstallation.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/rtsp/RtspTestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until the condition holds; false when the time is up. Both Qt's events and
// the calls posted through the platform layer have to be served, or the plug-in's work would stand
// still. The condition is tested once per turn and the deadline only between turns, so a slow
// condition lengthens both the wait and the measured time.
bool DispatchUntil(const std::function<bool()>& done, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        DispatchPending();
    }
    return true;
}

// Share (percent) of near-black and of empty-cell grey pixels in the selected
// cell: the large top-left cell of the six-window layout, left of the panel.
struct CellLook {
    int black = 0;
    int grey = 0;
};
CellLook LookOfSelectedCell(QWidget* content) {
    const QImage image = content->grab().toImage();
    // For the 1100 x 700 content used here this is 383 x 270 pixels from (30, 33): (1100 - 214) /
    // 2 - 60 and (700 - 40) / 2 - 60. With a step of 8 that makes 48 x 34 = 1632 samples. The
    // content must be large enough for at least one, as the shares are divided by their number.
    const QRect cell(30, 33, (content->width() - 214) / 2 - 60, (content->height() - 40) / 2 - 60);
    int black = 0, grey = 0, total = 0;
    for (int y = cell.top(); y < cell.bottom(); y += 8)
        for (int x = cell.left(); x < cell.right(); x += 8) {
            const QColor c = image.pixelColor(x, y);
            // Near-black means that even the brightest of the three channels is below 40.
            black += std::max({c.red(), c.green(), c.blue()}) < 40;
            // Grey means that each channel lies between 168 and 190, so a coloured pixel with one
            // matching channel does not count.
            grey += std::abs(c.red() - 179) < 12 && std::abs(c.green() - 179) < 12 && std::abs(c.blue() - 179) < 12;
            ++total;
        }
    // Whole percent, rounded down: of 1632 samples, 16 grey ones still give 0 and 17 give 1.
    return {100 * black / total, 100 * grey / total};
}

// Takes the times by value, so that sorting leaves the caller's order alone. There must be at
// least one; with an even count the upper of the two middle values is shown, for 4 rounds the
// third.
void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu rounds)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    // The plug-in writes beside itself (live-browse records): not into build/bin.
    if (!EnterTemporaryInstallation(argc, argv)) return 1;
    // Text that is no number gives 0 and is raised to 1, so Report never gets an empty list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The session keeps its settings in a config folder of this run only.
    char folder[] = "/tmp/zevo-live-bench-XXXXXX";
    // Replaces the X characters in place, so folder then holds the real name, which the clean-up
    // at the end needs.
    if (!::mkdtemp(folder)) return 1;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    // Created only after both environment variables are set, as Qt chooses its platform plug-in
    // during construction.
    QApplication app(argc, argv);
    const std::string bin = InstallFolder();
    IZLanguage* language = ZevoCreateLanguage();
    language->Load((bin + "tav/language/culanguage_en.xml").c_str(), TRUE);
    if (ZSreamNonBlockInit() != 0) {
        std::fprintf(stderr, "the stream library did not start\n");
        return 1;
    }

    RtspTestServer camera;
    std::string error;
    if (!camera.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ifstream file(std::string(ZEVO_SOURCE_DIR) + "/tests/support/cms/cms_simulator.xml");
    std::stringstream text;
    text << file.rdbuf();
    // Puts the running camera's address into the simulator's configuration, so the camera has to
    // be started before this text is built.
    const std::string config = std::regex_replace(text.str(), std::regex("mediaUrlTemplate=\"[^\"]*\""),
                                                  "mediaUrlTemplate=\"" + camera.Url() + "\"");
    auto parsed = cmssim::SimConfigFile::Parse(config, error);
    auto device = cmssim::ParseDeviceSettings(config, error);
    if (!parsed || !device) {
        std::fprintf(stderr, "simulator configuration: %s\n", error.c_str());
        return 1;
    }
    cmssim::CmsSimulator sim;
    parsed->ApplyTo(sim);
    cmssim::InstallDeviceHandlers(sim, *device);
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }

    std::vector<double> loginToTree, clickToPicture;
    for (int round = 0; round < rounds; ++round) {
        CZNetClient* session = new CZNetClient();
        CTableHost host(bin);
        QWidget parent;
        parent.resize(1100, 700);
        host.SetSessionFacts("1;2;3;5;6;", 0, 0);
        if (!host.LoadTable(kTableLiveVideo, L"Live Video", WindowHandle(&parent))) {
            std::fprintf(stderr, "the plug-in did not load: %s\n", host.LastLoadError().c_str());
            return 1;
        }
        QWidget* content = WidgetFromHandle(host.ContentWindow(kTableLiveVideo));
        // A fixed size, because the sampled rectangle and the point used to find the cell are
        // worked out for it.
        content->setGeometry(0, 0, 1100, 700);
        parent.show();

        // Login: the session, the hand-over to the tables, the tree's first levels.
        const auto login = Clock::now();
        // The clock is already running, so connecting counts as part of the login, as it does in
        // the reference below. Loading the plug-in does not count, since that was done before.
        if (session->Connect(L"127.0.0.1", sim.Port()) != 0 || session->Login(L"admin", L"admin", 0x01000000) != 0) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
        std::wstring sessionId, domainId, domainName, rootId, rootName;
        session->GetSessionStrings(sessionId, domainId, domainName, rootId, rootName);
        host.InitTables(session->Channel(), sessionId, domainId, domainName, rootId, rootName, session->RightsList());
        host.SelectTab(kTableLiveVideo);
        auto* tree = content->findChild<QTreeWidget*>();
        const bool filled = DispatchUntil(
            [&] {
                // Two children under the first top item count as filled. Without a tree widget
                // this stays false and the wait ends after 30 seconds.
                QTreeWidgetItem* top = tree ? tree->topLevelItem(0) : nullptr;
                return top && top->childCount() >= 2;
            },
            30);
        if (!filled) {
            std::fprintf(stderr, "the tree was not filled\n");
            return 1;
        }
        loginToTree.push_back(MsSince(login));

        // The channel, opened as the operator opens it, then the double-click.
        QTreeWidgetItem* channel = nullptr;
        // Each turn walks the tree and opens what is still closed, so children that arrive later
        // are met on a following turn. The result is not needed here: channel stays null on a
        // timeout and is tested below.
        DispatchUntil(
            [&] {
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    // Assigns the item found and ends the wait, as the assigned pointer is not
                    // null.
                    if ((*it)->text(0) == "Gate camera") return (channel = *it) != nullptr;
                    if (!(*it)->isExpanded()) (*it)->setExpanded(true);
                }
                return false;
            },
            30);
        // This point lies inside the rectangle that LookOfSelectedCell samples, so the cell
        // clicked is also the cell watched.
        QWidget* cell = content->childAt(200, 200);
        // Waits until the empty cell is really painted grey; only then does the disappearance of
        // the grey say anything about the picture.
        if (!channel || !cell || !DispatchUntil([&] { return LookOfSelectedCell(content).grey >= 90; }, 10)) {
            std::fprintf(stderr, "no channel or no empty cell\n");
            return 1;
        }
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        tree->scrollToItem(channel);
        // Taken after scrolling, because the rectangle is relative to the viewport and moves with
        // it.
        const QPoint at = tree->visualItemRect(channel).center();
        // The plain click selects the channel ahead of time, so that the clock covers only the
        // double-click and what follows from it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const auto click = Clock::now();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (!DispatchUntil(
                [&] {
                    const CellLook look = LookOfSelectedCell(content);
                    // Both conditions are needed: no grey shows that the empty cell is covered,
                    // and 80 percent near-black is how the camera's mostly dark picture is
                    // recognised. Every test grabs the whole content, which is part of the time
                    // measured.
                    return look.black >= 80 && look.grey == 0;
                },
                30)) {
            std::fprintf(stderr, "no picture\n");
            return 1;
        }
        clickToPicture.push_back(MsSince(click));
        // The tables go first, since they were given the session's channel in InitTables; then the
        // channel is closed and the session released. The next round starts with new ones.
        host.CloseAll();
        session->CloseChannel();
        session->Release();
    }
    std::vector<double> loginAlone, ffmpegFirst;
    // The address stands in single quotes for the shell. One frame is decoded and thrown away, so
    // the time covers starting the process, connecting and decoding, but no display.
    const std::string ffmpeg = "/usr/bin/ffmpeg -nostdin -v error -rtsp_transport tcp -i '" + camera.Url() +
                               "' -frames:v 1 -f null - >/dev/null 2>&1";
    for (int round = 0; round < rounds; ++round) {
        CZNetClient* session = new CZNetClient();
        const auto login = Clock::now();
        const bool in =
            session->Connect(L"127.0.0.1", sim.Port()) == 0 && session->Login(L"admin", L"admin", 0x01000000) == 0;
        // Recorded before the result is checked, but a failed login ends the run below before
        // anything is reported.
        loginAlone.push_back(MsSince(login));
        session->CloseChannel();
        session->Release();
        const auto start = Clock::now();
        // Blocks until the process has ended. A status other than 0 also covers a shell that could
        // not start the program.
        const int status = std::system(ffmpeg.c_str());
        ffmpegFirst.push_back(MsSince(start));
        if (!in || status != 0) {
            std::fprintf(stderr, "a reference failed: %s\n", in ? "ffmpeg found no picture" : "the login alone");
            return 1;
        }
    }
    Report("login to filled tree", loginToTree);
    Report("reference: the login alone", loginAlone);
    Report("double-click to first picture", clickToPicture);
    Report("reference: ffmpeg's process to 1 picture", ffmpegFirst);
    sim.Stop();
    camera.Stop();
    ZStreamNonBlockUninit();
    language->Release();
    std::error_code ignored;
    // With the error code passed in, a folder that cannot be removed neither throws nor changes
    // the result of the run.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
