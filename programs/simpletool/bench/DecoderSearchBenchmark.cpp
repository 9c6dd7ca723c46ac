// 200 fake decoders answering one search at once (and, in a second round, 200
// more repeating their ids): the set-up tool's list (rows shown, duplicate
// rows, time from the press to the full list) beside a plain UDP socket of
// the benchmark's own that sends the same query and counts the replies.
// Runs in a network namespace of its own (root, or a user namespace of its own; iproute2).
//
//   DecoderSearchBenchmark [rounds]
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "FakeDecoder.h"
#include "NamespaceRights.h"
#include "NetNamespace.h"
#include "platform/ui/DialogItems.h"
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDecoders = 200;
constexpr int kReferencePort = 6100;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The reference: one query datagram by hand, replies counted on a plain socket.
double PlainSocketRound(int expected, int& received) {
    received = 0;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kReferencePort);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    int buffer = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    in_addr loopback{};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    uint8_t query[152] = {};
    std::memcpy(query, "bench", 5);
    std::memcpy(query + 32, "general_dst", 11);
    const int32_t words[] = {8, 1, 2, kReferencePort, 0};
    std::memcpy(query + 64, words, sizeof words);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(40086);
    inet_pton(AF_INET, "224.0.0.99", &group.sin_addr);
    const auto start = Clock::now();
    sendto(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    uint8_t reply[2048];
    while (received < expected && MsSince(start) < 5000) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) > 0 && recv(fd, reply, sizeof reply, 0) > 0) ++received;
    }
    const double ms = MsSince(start);
    close(fd);
    return ms;
}

struct ToolRound {
    double msToFullList = -1;
    int rows = 0;
    int duplicateRows = 0;
};

ToolRound ToolSearchRound(CZevoSimpleToolDlg& dialog, int expected) {
    auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(&dialog, CZevoSimpleToolDlg::IDC_LIST));
    auto* search = qobject_cast<QPushButton*>(GetDlgItem(&dialog, CZevoSimpleToolDlg::IDC_SEARCH));
    ToolRound round;
    const auto start = Clock::now();
    search->click();
    while (MsSince(start) < CZevoSimpleToolDlg::kSearchMs + 1000 && !search->isEnabled()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (round.msToFullList < 0 && list->topLevelItemCount() >= expected) round.msToFullList = MsSince(start);
    }
    round.rows = list->topLevelItemCount();
    std::set<QString> ids;
    for (int i = 0; i < round.rows; ++i) ids.insert(list->topLevelItem(i)->text(0));
    round.duplicateRows = round.rows - static_cast<int>(ids.size());
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (const int status = GainNamespaceRightsOrExitStatus()) return status;
    std::string error;
    if (!EnterMulticastNamespace(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FakeDecoder decoders;
    FakeDecoder::Options options;
    options.count = kDecoders;
    if (!(error = decoders.Start(options)).empty()) {
        std::fprintf(stderr, "fake decoders: %s\n", error.c_str());
        return 1;
    }
    CZevoSimpleToolDlg dialog;
    dialog.show();
    std::printf("%d fake decoders answering at once, %d rounds\n", kDecoders, rounds);
    std::printf("%-34s %10s %8s %12s\n", "", "full list", "rows", "duplicates");
    bool measured = true;
    for (int i = 0; i < rounds; ++i) {
        int received = 0;
        const double plain = PlainSocketRound(kDecoders, received);
        std::printf("%-34s %8.1fms %8d %12s\n", "plain socket (reference)", plain, received, "-");
        const ToolRound tool = ToolSearchRound(dialog, kDecoders);
        std::printf("%-34s %8.1fms %8d %12d\n", "ZevoSimpleTool list", tool.msToFullList, tool.rows,
                    tool.duplicateRows);
        // A list or a socket that missed decoders timed nothing whole.
        measured = measured && received == kDecoders && tool.rows == kDecoders;
    }
    // The same ids again from 200 more senders (spoofed replies): the list keeps one row per id.
    FakeDecoder twins;
    if (!(error = twins.Start(options)).empty()) {
        std::fprintf(stderr, "second fake decoders: %s\n", error.c_str());
        return 1;
    }
    const ToolRound doubled = ToolSearchRound(dialog, kDecoders);
    std::printf("%-34s %8.1fms %8d %12d\n", "ZevoSimpleTool, every id twice", doubled.msToFullList, doubled.rows,
                doubled.duplicateRows);
    if (!measured || doubled.rows != kDecoders) {
        std::printf("not every decoder was listed (%d expected): the times are not of a full list\n", kDecoders);
        return 1;
    }
    return 0;
}
