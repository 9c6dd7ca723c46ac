// The OSD position dialog on the X server of $DISPLAY, for osd_dialog_x11.sh:
// it runs the dialog modally, as the image page does, over a context without
// a CMS (no preview right), and once the dialog is on the screen writes
// "<dialog window id> <x> <y> <width> <height>" of the dialog's window and
// the time box in it (screen coordinates) to the file named by its argument.
// It runs until it is ended.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "controls/CAlphaWnd.h"
#include "controls/CAlphaWndCluster.h"
#include "language/IZLanguage.h"
#include "plugins/rtvideo/pages/COSDRectDlg.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"
#include "tests/support/InstallFolder.h"

namespace {

class NoCmsContext : public IVideoSheetContext {
public:
    NoCmsContext() : m_language(ZevoCreateLanguage()) {
        m_language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
    }
    ~NoCmsContext() { m_language->Release(); }
    IZLanguage* Language() override { return m_language; }
    IDeviceConfig* DeviceConfig() override { return nullptr; }
    IZevoCommand* Command() override { return nullptr; }
    std::string SessionId() override { return {}; }
    std::string LoginDomainId() override { return {}; }
    int ShowMessageBox(QWidget*, const std::wstring&, const std::wstring&, UINT) override { return 0; }
    int GetDeviceAbility(const ZPlayChannelInfo*, int, DeviceAbilityRecord*) override { return 0; }
    int FindDeviceAbility(DeviceAbilityRecord*, const std::string&) override { return 0; }
    int CheckRight(const char*) override { return 0; }
    void PlayPreview(QWidget*, ZPlayChannelInfo*) override {}
    void StopPreview(QWidget*) override {}

private:
    IZLanguage* m_language;
};

void WriteBox(const std::string& path, const QWidget& dialog, const CAlphaWnd& box) {
    const QRect r(box.mapToGlobal(QPoint(0, 0)), box.size());
    const std::string partial = path + ".partial";
    if (FILE* file = std::fopen(partial.c_str(), "w")) {
        std::fprintf(file, "%llu %d %d %d %d\n", static_cast<unsigned long long>(dialog.winId()), r.x(), r.y(),
                     r.width(), r.height());
        std::fclose(file);
        std::rename(partial.c_str(), path.c_str());  // the script never reads half a line
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <box file>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    NoCmsContext context;
    ZPlayChannelInfo channel{};
    std::snprintf(channel.channelId, sizeof channel.channelId, "PU00000000000001-AV-0-01");
    OSDParameter box{};
    box.displayTimeEnable = 1;
    box.timeDisplayX = 100;
    box.timeDisplayY = 51;
    box.timeDisplayColor = 0xFFFFFF;
    COSDRectDlg dialog(context, channel, 0, box, nullptr);
    dialog.move(200, 150);
    // Every half second while the dialog runs: where the box is now.
    const std::string path = argv[1];
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        CAlphaWndCluster* editor = dialog.Editor();
        if (dialog.isVisible() && editor && editor->GetAreaCount() == 1) WriteBox(path, dialog, *editor->GetArea(0));
    });
    report.start(500);
    dialog.DoModal();
    return 0;
}
