// The set-up tool's window tour on a real X server: the tool itself, with a
// tour thread that opens each of its windows as the operator does (posted
// clicks, so it goes on inside modal loops), checks each one inside the
// program (texts fit, pictures drawn: tests/tour/TourChecks) and through the
// accessibility tree (tour_check.py), and saves a screenshot.
//
//   SimpleToolTour --artifacts FOLDER --faults FILE --checker tour_check.py
// (run from a temporary installation: it speaks the language set there)
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/CProgramLanguage.h"
#include "language/LanguageFiles.h"
#include "platform/ProcessPaths.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/UiWorker.h"
#include "platform/ui/WindowMessage.h"
#include "simpletool/dialogs/CAboutDlg.h"
#include "simpletool/dialogs/CNetworkParamPage.h"
#include "simpletool/dialogs/CPropertySheetCfg.h"
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"
#include "tests/tour/AccessibilityChecker.h"
#include "tests/tour/TourChecks.h"
#include "tests/tour/TourLanguage.h"

namespace {

// Runs the whole tour from a worker thread while main sits in the dialog's event loop. The worker
// reaches widgets through calls into the UI thread: posted ones for actions that may open a modal
// loop, waiting ones for looks and checks. Faults gather in one list as windows open, get checked
// and close, and a failed step does not stop the tour. Accepting the main dialog at the end lets
// main go on, and the exit code tells whether the list stayed empty.
struct Places {
    std::string artifacts;
    std::string faults;
    std::string checker;
    bool english = false;  // the tool speaks English: no Chinese text may show
};

class SimpleToolTour {
public:
    // The places are copied, but the dialog is kept by reference and must outlive the tour.
    SimpleToolTour(const Places& places, CZevoSimpleToolDlg& dialog) : m_places(places), m_dialog(dialog) {}

    // On the tour thread.
    void Run() {
        Press(&m_dialog, CZevoSimpleToolDlg::IDC_SEARCH);
        // Passes as soon as one look sees exactly two rows; after 20 seconds without that, the
        // fault is noted and the tour goes on.
        if (!Await(20, [&] { return RunOnUiThread([&] { return m_dialog.Decoders().Rows().size() == 2; }); }))
            Fault("main dialog", "", "the search listed no two decoders");
        // The result is dropped: a button still disabled after 20 seconds is no fault, and the
        // dialog is checked as it stands.
        Await(20, [&] {
            return RunOnUiThread([&] { return GetDlgItem(&m_dialog, CZevoSimpleToolDlg::IDC_SEARCH)->isEnabled(); });
        });
        Check("main dialog", &m_dialog);

        Press(&m_dialog, CZevoSimpleToolDlg::IDC_ABOUT);
        QPointer<QWidget> about = AwaitModal<CAboutDlg>();
        Check("about", about);
        Close(about);

        // Posted, so the tour need not wait for OpenSettings to return and can look for the sheet
        // while it is up.
        PostToUiThread([this] { m_dialog.OpenSettings(0); });
        QPointer<QWidget> sheet = AwaitModal<CPropertySheetCfg>();
        Check("settings: network", sheet);
        RunOnUiThread([&] {
            // The cast holds because AwaitModal keeps only a window that passed a dynamic_cast to
            // this type.
            if (sheet) static_cast<CPropertySheetCfg*>(sheet.data())->Tabs()->setCurrentIndex(1);
        });
        Settle(sheet);
        Check("settings: registration", sheet);
        RunOnUiThread([&] {
            if (!sheet) return;
            static_cast<CPropertySheetCfg*>(sheet.data())->Tabs()->setCurrentIndex(0);
            qobject_cast<QLineEdit*>(GetDlgItem(sheet, CNetworkParamPage::IDC_IP))->setText("192.168.9.9");
        });
        Press(sheet, 1);
        QPointer<QWidget> question = AwaitModal<QMessageBox>();
        Check("address question", question);
        // The question lies above the sheet, so it goes first and the modal loops end from the
        // inside out.
        Close(question);
        Close(sheet);
        // Ends dialog.exec() in main, which would otherwise keep running after the tour.
        RunOnUiThread([&] { m_dialog.accept(); });
    }

    // One line per fault, with a dash for an empty control, as in "about | - | did not open". A
    // tour without faults leaves an empty file.
    void WriteFaults() const {
        std::ofstream out(m_places.faults, std::ios::trunc);
        for (const TourFault& fault : m_faults)
            out << fault.window << " | " << (fault.control.empty() ? "-" : fault.control) << " | " << fault.fault
                << '\n';
    }
    bool Clean() const { return m_faults.empty(); }

private:
    // Polls every 50 ms on the calling thread, which must not be the UI thread, or the window
    // could not change meanwhile. The condition is tested before the deadline, so it gets at least
    // one look and a late success still counts.
    static bool Await(int seconds, const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    // A click the operator makes, posted: a modal dialog it opens runs on without the tour.
    static void Press(QWidget* window, int id) {
        // The click runs later, when the window may be gone, hence the QPointer. A missing or
        // disabled button does nothing here; it shows only when the awaited window stays away.
        PostToUiThread([window = QPointer<QWidget>(window), id] {
            if (!window) return;
            if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(window, id))) button->click();
        });
    }
    // Gives null if no active modal window of this type shows within 20 seconds. Check then
    // reports that it did not open, and Settle and Close return at once.
    template <class Window>
    QPointer<QWidget> AwaitModal() {
        QPointer<QWidget> found;
        Await(20, [&] {
            return RunOnUiThread([&] {
                QWidget* window = QApplication::activeModalWidget();
                // Visible is not enough: the window must also be exposed on the screen before a
                // screenshot can show it.
                if (window && dynamic_cast<Window*>(window) && window->isVisible() && window->windowHandle() &&
                    window->windowHandle()->isExposed())
                    found = window;
                return !found.isNull();
            });
        });
        Settle(found);
        return found;
    }
    // The window manager has placed it: its place holds still for three looks.
    static void Settle(const QPointer<QWidget>& window) {
        QRect last;
        int still = 0;
        Await(5, [&] {
            return RunOnUiThread([&] {
                if (!window) return true;
                const QRect now = window->window()->frameGeometry();
                // The first look differs from the empty rectangle and gives 0; three equal looks
                // then give 1, 2, 3, so settling takes four looks, at least 150 ms. Any move
                // starts the count again.
                still = now == last ? still + 1 : 0;
                last = now;
                QApplication::processEvents();
                return still >= 3;
            });
        });
    }
    // Rejects the dialog as Escape would, then waits up to 10 seconds until it is hidden or
    // deleted, so that the next step does not find it still open.
    static void Close(const QPointer<QWidget>& window) {
        PostToUiThread([window] {
            if (auto* dialog = qobject_cast<QDialog*>(window.data())) dialog->reject();
        });
        Await(10, [&] { return RunOnUiThread([&] { return window.isNull() || !window->isVisible(); }); });
    }

    void Check(const std::string& name, const QPointer<QWidget>& window) {
        // Stays empty when the window is null, which is how the code below knows that it did not
        // open.
        QRect box;
        RunOnUiThread([&] {
            if (!window) return;
            for (const TourFault& fault : CheckTextsFit(name, window)) m_faults.push_back(fault);
            for (const TourFault& fault : CheckPictureButtons(name, window)) m_faults.push_back(fault);
            if (m_places.english)
                for (const std::string& text : tour::ChineseTexts(window->window()))
                    m_faults.push_back({name, text, "a Chinese text in English"});
            QWidget* top = window->window();
            const QRect frame = top->frameGeometry();
            QPixmap shot = top->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            // When the screen gives no usable picture, the widget draws itself instead, without
            // the window manager's frame.
            if (shot.width() < 2 || shot.height() < 2) shot = top->grab();
            std::string file = name;
            // With both earlier windows shot, "settings: network" becomes
            // "3-settings--network.png": colon and space each turn into a dash.
            for (char& c : file)
                if (c == ' ' || c == ':') c = '-';
            shot.save(
                QString::fromStdString(m_places.artifacts + "/" + std::to_string(++m_shots) + "-" + file + ".png"));
            box = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
        });
        if (box.isEmpty()) {
            Fault(name, "", "did not open");
            return;
        }
        // Runs on the tour thread, outside the UI call, so the event loop stays free to answer
        // accessibility queries about the window.
        for (const TourFault& fault : RunAccessibilityChecker(m_places.checker, name, box, 60))
            m_faults.push_back(fault);
    }
    void Fault(const std::string& window, const std::string& control, const std::string& fault) {
        m_faults.push_back({window, control, fault});
    }

    Places m_places;
    CZevoSimpleToolDlg& m_dialog;
    // Filled from both threads without a lock: the UI thread adds only while the tour thread waits
    // for it.
    std::vector<TourFault> m_faults;
    int m_shots = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("ZevoSimpleTool");
    // As the tool: the language its installation's settings name.
    const CProgramLanguage language(FolderOfPath(ExecutablePath()));
    Places places;
    places.english = language.Index() == kEnglishLanguage;
    // Reads name and value in pairs: unknown names are skipped, a last name without a value is
    // ignored, and a repeated one takes its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--artifacts") places.artifacts = argv[i + 1];
        if (name == "--faults") places.faults = argv[i + 1];
        if (name == "--checker") places.checker = argv[i + 1];
    }
    if (places.artifacts.empty() || places.faults.empty() || places.checker.empty()) {
        std::fprintf(stderr, "usage: SimpleToolTour --artifacts FOLDER --faults FILE --checker tour_check.py\n");
        return 2;
    }
    // Starts as false, so only a tour that ran to its end without faults gives exit code 0.
    bool clean = false;
    {
        CZevoSimpleToolDlg dialog;
        SimpleToolTour tour(places, dialog);
        // Declared last and so destroyed first, while the tour and dialog its task refers to still
        // exist.
        CUiWorker worker;
        worker.Run("tour", [&] {
            tour.Run();
            tour.WriteFaults();
            clean = tour.Clean();
        });
        dialog.exec();
    }
    return clean ? 0 : 1;
}
