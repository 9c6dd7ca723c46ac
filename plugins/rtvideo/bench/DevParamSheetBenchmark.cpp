// How long the operator waits for a device's parameters on loopback: from
// building the device parameter sheet to every one of its pages showing the
// device's values (each page loads when first shown, so the run shows them
// all in turn). Beside it, the reference: the same Get requests made straight
// through the device-configuration object, without a window, on the same
// channel to the same simulated CMS.
//
// Usage: DevParamSheetBenchmark [rounds]      (default 20; headless unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command/IZevoCommand.h"
#include "common/ReleasePtr.h"
#include "controls/CZPropertyPage.h"
#include "device/CDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "language/IZLanguage.h"
#include "pages/CParamPage.h"
#include "platform/Clock.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceDefaults.h"
#include "tests/support/cms/SimDeviceState.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPu = "PU00000000000001";

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class BenchContext : public IDevParamContext {
public:
    IZLanguage* Language() override { return language; }
    IDeviceConfig* DeviceConfig() override { return device; }
    IZevoCommand* Command() override { return command; }
    std::string SessionId() override { return "session-bench"; }
    std::string LoginDomainId() override { return "1000"; }
    int ShowMessageBox(QWidget*, const std::wstring&, const std::wstring&, UINT) override {
        ++messages;
        return 1;
    }
    bool GetDeviceAbility(const PageTarget&, DeviceAbilityRecord*) override { return false; }
    int LoginLanguage() override { return 1; }
    int CmsVersionType() override { return 0; }

    IZLanguage* language = nullptr;
    IDeviceConfig* device = nullptr;
    IZevoCommand* command = nullptr;
    int messages = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceState state(sim);
    cmssim::StoreDeviceDefaults(state, kPu, 1);
    if (!sim.Start()) {
        std::fprintf(stderr, "simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    // Released in reverse: the device before the channel it uses.
    const ReleasePtr<IZevoCommand> command(ZevoCreateCommand());
    const ReleasePtr<CDeviceConfig> device(new CDeviceConfig(SystemClock()));
    const ReleasePtr<IZLanguage> language(ZevoCreateLanguage());
    BenchContext context;
    context.command = command.get();
    context.device = device.get();
    context.language = language.get();
    if (!command || command->Connect("127.0.0.1", sim.Port(), 3000) != 0) {
        std::fprintf(stderr, "cannot connect to the simulator\n");
        return 1;
    }
    const std::string texts = std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml";
    if (context.language->Load(texts.c_str(), TRUE) == -1) {
        std::fprintf(stderr, "language file missing: %s\n", texts.c_str());
        return 1;
    }
    const PageTarget target{kPu, "1000", "1000"};

    // The device is attached to the channel before the first sheet, as the
    // host attaches it at login: else the first round's pages only fail.
    device->Attach(command.get(), kPu, "1000", "session-bench");
    std::vector<double> sheetMs, referenceMs;
    int pages = 0;
    int faults = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        {
            CDevParamSheet sheet(L"Device", L"Device parameters", target, context, nullptr);
            sheet.OnInitDialog();
            sheet.show();
            pages = sheet.GetPageCount();
            for (int i = 0; i < pages; ++i) sheet.SetActivePage(i);
            QCoreApplication::processEvents();
            sheetMs.push_back(MsSince(start));
            // The DDNS page shows the device's domain name.
            auto* domain = qobject_cast<QLineEdit*>(GetDlgItem(sheet.PageOf(DevParamPage::Ddns), 2081));
            if (!domain || domain->text().isEmpty()) {
                std::fprintf(stderr, "the DDNS page has no values\n");
                ++faults;
            }
        }

        const auto referenceStart = Clock::now();
        device->Attach(command.get(), kPu, "1000", "session-bench");
        int failed = 0;
        {
            const ReleasePtr<IZDevCfg> cfg(device->GetDevCfg());
            DeviceInfo info{};
            PlatformInfo platform{};
            PPPOEInfo pppoe{};
            NetworkInfo network{};
            DdnsConfig ddns{};
            UPNPParameter upnp{};
            failed += cfg->GetDeviceInfo(kPu, "1000", "1000", &info) != 0;
            failed += cfg->GetPlatformInfo(kPu, "1000", "1000", &platform) != 0;
            failed += cfg->GetPPPOEInfo(kPu, "1000", "1000", &pppoe) != 0;
            failed += cfg->GetNetworkInfo(kPu, "1000", "1000", &network) != 0;
            failed += cfg->GetDdnsConfig(kPu, "1000", "1000", &ddns) != 0;
            failed += cfg->GetUPNPParameter(kPu, "1000", "1000", &upnp) != 0;
        }
        referenceMs.push_back(MsSince(referenceStart));
        if (failed) std::fprintf(stderr, "%d reference requests failed\n", failed);
        faults += failed;
    }
    if (context.messages) std::fprintf(stderr, "the pages showed %d messages\n", context.messages);
    faults += context.messages;

    std::printf("device sheet, %d pages, every page with its values: median %.1f ms, worst %.1f ms (%d rounds)\n",
                pages, Median(sheetMs), *std::max_element(sheetMs.begin(), sheetMs.end()), rounds);
    std::printf("reference, the same 6 Get requests without windows:  median %.1f ms, worst %.1f ms\n",
                Median(referenceMs), *std::max_element(referenceMs.begin(), referenceMs.end()));
    std::printf("aim: 500 ms or less for the sheet\n");
    if (faults > 0) {
        std::printf("a page or a request failed: the times are not of the work measured\n");
        return 1;
    }
    return 0;
}
