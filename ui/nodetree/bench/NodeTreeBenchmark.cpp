// Time and memory to load an organisation of 10,000 channels in 500 devices
// and 50 areas from the simulated CMS and show all of it in a tree window,
// beside the reference: the same requests made straight on the same channel,
// one after another, without a window.
//
//   node_tree_benchmark [areas devicesPerArea channelsPerDevice]
#include <QApplication>
#include <QTreeWidgetItemIterator>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "command/IZevoCommand.h"
#include "controls/CZTreeCtrl.h"
#include "nodetree/CNodeTreeWnd.h"
#include "platform/ui/WindowHandle.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/cms/BenchChannel.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "xml/IZXmlParser.h"

namespace {

// On Linux ru_maxrss is already in KiB. It is the high-water mark of the whole process, simulator
// included, and does not fall when memory is given back.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentKilobytes() { return static_cast<long>(ResidentBytes() / 1024); }

// A global, because NodeEnumCallback is a plain function pointer and a lambda converted to one
// cannot capture a counter.
int g_channels = 0;

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already chosen in the environment. The call must precede
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The defaults give 50 * 10 = 500 devices and 500 * 20 = 10,000 channels. They are replaced
    // only when all three numbers are given.
    int areas = 50, devices = 10, channels = 20;
    if (argc == 4) {
        areas = std::atoi(argv[1]);
        devices = std::atoi(argv[2]);
        channels = std::atoi(argv[3]);
    }
    // Qt is shown the program name alone, so the sizes are not taken for its options. QApplication
    // keeps a reference to this variable, which must therefore live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Head office", "1", "Root area");
    organisation->Generate("1000", areas, devices, channels, 7);
    cmssim::CmsSimulator sim;
    cmssim::InstallTreeHandlers(sim, organisation);
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    IZevoCommand* command = ConnectBenchChannel(sim, 3000);
    if (!command) return 1;

    QWidget owner;
    owner.resize(320, 800);
    // Taken once the simulator, the channel and the owner window exist, so their starting cost is
    // not counted as growth of the tree.
    const long before = CurrentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    {
        // The cast reaches Tree(), which IZNodeTree does not offer. The block ends the window's
        // life before the reference run starts.
        std::unique_ptr<CNodeTreeWnd> tree(static_cast<CNodeTreeWnd*>(ZevoCreateNodeTree()));
        RECT rect{0, 0, 320, 800};
        tree->Create(WindowHandle(&owner), &rect, 3001);
        tree->SetShowOptions(1, 0);  // offline devices open too: every channel gets its item
        tree->SetText("admin", 1);
        // The domain id and name are set before the tree is filled, because the model copies them
        // into the root node once, when it builds it.
        tree->SetText("1000", 2);
        tree->SetText("Head office", 3);
        tree->Init(command, "session-1", "1", "Root area");
        NodeInfo root{};
        tree->GetRootNode(&root);
        tree->EnumChannels(
            &root, [](const NodeInfo*, const char*, const char*, int, int) { ++g_channels; }, 0, 0);
        tree->Tree()->expandAll();
        owner.show();
        // Handles the events that showing the window has queued, so that work falls inside the
        // measured time.
        app.processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted after the clock is read. Areas, devices and domains have items too, so the
        // number exceeds that of the channels.
        int items = 0;
        for (QTreeWidgetItemIterator it(tree->Tree()); *it; ++it) ++items;
        const long after = CurrentKilobytes();
        std::printf("organisation: %d areas, %d devices, %zu channels\n", areas, areas * devices,
                    organisation->ChannelCount());
        std::printf("requests: %zu\n", sim.Requests().size());
        std::printf("channels enumerated: %d, tree items: %d\n", g_channels, items);
        std::printf("load and show: %.3f s\n", seconds);
        std::printf("resident memory: %ld KiB before, %ld KiB after (+%ld KiB), peak %ld KiB\n", before, after,
                    after - before, PeakKilobytes());
    }
    // The reference: each request the tree made, again, awaiting its answer.
    const std::vector<cmssim::SimRequest> made = sim.Requests();
    IZXmlParser* parser = ZevoCreateParser();
    int failed = 0;
    const auto referenceStart = std::chrono::steady_clock::now();
    for (size_t i = 0; i < made.size(); ++i) {
        IZXmlDocument* request = parser->CreateDocument();
        // A body that does not parse is never sent. It counts as failed, and its document is
        // released here because no channel took it.
        if (request->Parse(made[i].body.c_str()) != 0) {
            request->Release();
            ++failed;
            continue;
        }
        IZXmlDocument* reply = nullptr;
        const int result = command->Request(static_cast<int>(i + 1), request, &reply, 5000);
        if (result == -1002 || result == -1004) request->Release();  // the channel did not take it
        if (result != 0) ++failed;
        if (reply) reply->Release();
    }
    const double referenceSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();
    parser->Release();
    std::printf("reference, the same %zu requests straight on the channel: %.3f s (%d failed)\n", made.size(),
                referenceSeconds, failed);
    command->Release();
    sim.Stop();
    // A failed reference request makes the run fail even if the tree loaded completely, since the
    // two times would not cover the same work.
    if (failed > 0) return 1;
    if (static_cast<size_t>(g_channels) != organisation->ChannelCount()) {
        std::printf("the tree holds %d of %zu channels: the load did not finish\n", g_channels,
                    organisation->ChannelCount());
        return 1;
    }
    return 0;
}
