#include "tests/tour/CWindowTour.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/tour/AccessibilityChecker.h"
#include "tests/tour/TourActions.h"
#include "tests/tour/TourChecks.h"

namespace {

constexpr int kOpenSeconds = 30;  // a window that needs the CMS may take its time on a busy machine
constexpr int kBusySeconds = 15;  // the wait cursor must be gone by then
constexpr int kCloseSeconds = 20;
constexpr int kShowSeconds = 30;  // longer than any wait inside a stop's showing step
constexpr int kCheckerSeconds = 120;
constexpr int kMissedInARow = 3;  // then the client is stuck: the rest would only wait

// Runs `work` on the user-interface thread and waits for it. Posted calls are
// delivered inside modal loops too, so this reaches a dialog while it runs.
void OnUi(const std::function<void()>& work) { QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection); }
// Hands `work` to the user-interface thread without waiting (it may open a modal loop).
void PostToUi(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

// A modal dialog over the window (a message it showed); user-interface thread only.
QDialog* MessageOver(const QPointer<QWidget>& window) {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return modal && window && modal != window->window() ? modal : nullptr;
}

// Asks `done` on the user-interface thread every 100 ms until it holds or the time is up.
bool Await(int seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        bool holds = false;
        OnUi([&] { holds = done(); });
        if (holds) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<QWidget*> ShownWindows() {
    std::vector<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::ToolTip) shown.push_back(window);
    }
    return shown;
}

std::string FileName(const std::string& language, size_t number, const std::string& name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02zu-", number);
    std::string file = language + "-" + prefix;
    for (char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
    return file + ".png";
}

}  // namespace

CWindowTour::CWindowTour(std::vector<TourStop> stops, Places places)
    : m_stops(std::move(stops)), m_places(std::move(places)) {}

CWindowTour::~CWindowTour() {
    if (m_thread) m_thread->wait();
}

void CWindowTour::Start(std::function<void()> finished) {
    m_thread.reset(QThread::create([this, finished] {
        Walk();
        PostToUi(finished);
    }));
    m_thread->setObjectName("window tour");
    m_thread->start();
}

bool CWindowTour::Finished() const { return m_thread && m_thread->isFinished(); }

void CWindowTour::Walk() {
    m_activity = std::make_unique<XUserActivity>();
    int missed = 0;
    for (const TourStop& stop : m_stops) {
        missed = Visit(stop) ? 0 : missed + 1;
        WriteFaults();  // a run that ends early still leaves what it found
        if (missed == kMissedInARow) {
            Fault("(the tour)", "", "stopped: " + std::to_string(missed) + " windows in a row did not open");
            WriteFaults();
            return;
        }
    }
}

bool CWindowTour::Visit(const TourStop& stop) {
    m_activity->Touch();
    // A window that opens by itself (the login dialog) may show already.
    std::vector<QWidget*> before;
    // A user's input waits in the window system's queue while the program is
    // busy; the tour's is sent straight to the control, so it waits here.
    if (stop.open) Await(kBusySeconds, [] { return QApplication::overrideCursor() == nullptr; });
    if (stop.open) OnUi([&] { before = ShownWindows(); });
    if (stop.open) PostToUi(stop.open);
    const QPointer<QWidget> alive = AwaitWindow(stop, before);
    if (!alive) {
        std::string shown;
        OnUi([&] {
            for (QWidget* w : ShownWindows()) {
                const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
                // The class names the untitled ones (menus, pop-ups).
                shown += " \"" + w->windowTitle().toStdString() + "\" " + tour::ClassOf(w) +
                         (exposed ? "" : " (not exposed)");
            }
        });
        Fault(stop.name, "", "did not open (shown:" + shown + ")");
        // The walk goes on from the main frame: the dialogs left open (the one
        // this stop was to open from) are cancelled, the topmost first.
        for (int left = 0; left < 5; ++left) {
            QPointer<QDialog> dialog;
            OnUi([&] { dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); });
            if (!dialog) break;
            PostToUi([dialog] {
                if (dialog) dialog->reject();
            });
            Await(kCloseSeconds, [&] { return !dialog || !dialog->isVisible(); });
        }
        return false;
    }
    bool idle = AwaitSettled(alive);
    if (stop.show && idle) {
        // Posted: bringing a page forward may show a message modally (a page
        // whose parameters could not be read), and the walk must go on inside it.
        // The check waits for the step to end: it may itself wait for
        // something to show (figures read in the background).
        auto shown = std::make_shared<bool>(false);  // user-interface thread only
        PostToUi([alive, &stop, shown] {
            if (alive) stop.show(alive);
            *shown = true;
        });
        Await(kShowSeconds,
              [&] { return (*shown && QApplication::overrideCursor() == nullptr) || MessageOver(alive); });
        CloseMessages(stop, alive);
        if (!Await(kShowSeconds, [&] { return *shown; })) {
            Fault(stop.name, "", "bringing it forward did not end within " + std::to_string(kShowSeconds) + " s");
        }
        idle = AwaitSettled(alive);
    }
    if (!idle) Fault(stop.name, "", "the wait cursor stays after " + std::to_string(kBusySeconds) + " s");
    Check(stop, alive, idle);
    const bool leavesOpen = LeavesOpen(stop);
    // A window closed with the one it was opened from: the next stop waits for both.
    auto* const* closing = stop.close.target<void (*)(QWidget*)>();
    QPointer<QWidget> owner;
    if (closing && *closing == &tour::CancelWithOwner) {
        OnUi([&] {
            if (alive && alive->parentWidget()) owner = alive->parentWidget()->window();
        });
    }
    PostToUi([alive, &stop] {
        if (!alive) return;
        if (stop.close) {
            stop.close(alive);
        } else if (auto* dialog = qobject_cast<QDialog*>(alive.data())) {
            dialog->reject();
        } else {
            alive->close();
        }
    });
    // A window may close by going back into its owner (full screen's cells).
    if (!leavesOpen && !Await(kCloseSeconds, [&] { return !alive || !alive->isVisible() || !alive->isWindow(); })) {
        Fault(stop.name, "", "did not close");
    }
    if (owner && !Await(kCloseSeconds, [&] { return !owner || !owner->isVisible(); })) {
        Fault(stop.name, "", "the window it was opened from did not close");
    }
    // What the close started (a login, a tab switch) settles before the next stop.
    Await(kBusySeconds, [] { return QApplication::overrideCursor() == nullptr; });
    return true;
}

void CWindowTour::CloseMessages(const TourStop& stop, const QPointer<QWidget>& alive) {
    const std::string& name = stop.name;
    for (int shown = 0; shown < kMissedInARow; ++shown) {
        QPointer<QDialog> message;
        std::string text;
        OnUi([&] {
            QDialog* modal = MessageOver(alive);
            if (!modal) return;
            message = modal;
            text = " \"" + modal->windowTitle().toStdString() + "\"";
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().trimmed().isEmpty()) text += " " + label->text().toStdString();
            }
        });
        if (!message) {
            if (stop.readFails && shown == 0) Fault(name, "", "says nothing of the record it could not read");
            return;
        }
        if (!stop.readFails) Fault(name, "", "a message shows:" + (text.empty() ? std::string(" (no text)") : text));
        PostToUi([message] {
            if (message) message->reject();
        });
        Await(kCloseSeconds, [&] { return !message || !message->isVisible(); });
    }
}

QPointer<QWidget> CWindowTour::AwaitWindow(const TourStop& stop, const std::vector<QWidget*>& before) {
    QPointer<QWidget> found;  // set on the user-interface thread, so it hears of the window's end
    Await(kOpenSeconds, [&] {
        found = nullptr;
        if (stop.find) {
            found = stop.find();
        } else {
            // The newest window: a modal dialog or a pop-up when one is new.
            // A menu is a step on the way (the stop chooses from it): stops
            // that check a menu find it themselves.
            std::vector<QWidget*> opened;
            for (QWidget* window : ShownWindows()) {
                if (std::find(before.begin(), before.end(), window) == before.end() && !qobject_cast<QMenu*>(window))
                    opened.push_back(window);
            }
            for (QWidget* active : {QApplication::activeModalWidget(), QApplication::activePopupWidget()}) {
                if (active && std::find(opened.begin(), opened.end(), active) != opened.end()) found = active;
            }
            if (!found && !opened.empty()) found = opened.back();
        }
        return found && found->isVisible() && found->window()->windowHandle() &&
               found->window()->windowHandle()->isExposed();
    });
    return found;
}

bool CWindowTour::AwaitSettled(const QPointer<QWidget>& alive) {
    const bool idle = Await(kBusySeconds, [] { return QApplication::overrideCursor() == nullptr; });
    // The window manager has placed it: its place holds still for three looks.
    QRect last;
    int still = 0;
    Await(5, [&] {
        if (!alive) return true;
        const QRect now = alive->window()->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 3;
    });
    OnUi([] { QApplication::processEvents(); });
    return idle;
}

void CWindowTour::Check(const TourStop& stop, const QPointer<QWidget>& alive, bool idle) {
    const std::string& name = stop.name;
    std::vector<TourFault> found;
    bool popup = false;
    OnUi([&] {
        if (!alive) return;
        popup = alive->windowType() == Qt::Popup;
        found = CheckTextsFit(name, alive);
        for (TourFault& fault : CheckPictureButtons(name, alive)) found.push_back(fault);
        for (TourFault& fault : CheckMenuItems(name, alive)) found.push_back(fault);
        for (TourFault& fault : CheckPageListRows(name, alive)) found.push_back(fault);
        for (TourFault& fault : CheckItems(name, alive)) found.push_back(fault);
        if (stop.fitsAcross) {
            for (TourFault& fault : CheckNoSideScroll(name, alive)) found.push_back(fault);
        }
        if (!popup) {
            for (TourFault& fault : CheckPlacesShown(name, alive)) found.push_back(fault);
        }
        QWidget* top = alive->window();
        const QRect frame = top->frameGeometry();
        QPixmap shot = top->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        // The X server's picture, else (a grab it refused) the window's own drawing.
        if (shot.width() < 2 || shot.height() < 2) shot = top->grab();
        shot.save(QString::fromStdString(m_places.artifacts + "/" + FileName(m_places.language, ++m_shots, name)));
    });
    if (!alive) {
        Fault(name, "", "closed by itself before it was checked");
        return;
    }
    for (const TourFault& fault : found) m_faults.push_back(fault);
    // Pop-up menus are not in the desktop's accessibility tree (their items
    // are checked above); a busy client does not answer the tree's questions.
    if (!popup && idle) RunChecker(name, alive);
}

void CWindowTour::RunChecker(const std::string& name, const QPointer<QWidget>& alive) {
    QRect box;
    OnUi([&] {
        if (!alive) return;
        // The whole window: a page or a tab is checked with all around it.
        QWidget* top = alive->window();
        box = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
    });
    if (box.isEmpty()) return;
    for (const TourFault& fault : RunAccessibilityChecker(m_places.checker, name, box, kCheckerSeconds))
        m_faults.push_back(fault);
}

void CWindowTour::Fault(const std::string& window, const std::string& control, const std::string& fault) {
    m_faults.push_back({window, control, fault});
}

void CWindowTour::WriteFaults() const {
    std::ofstream out(m_places.faults, std::ios::trunc);
    for (const TourFault& fault : m_faults) {
        out << fault.window << " | " << (fault.control.empty() ? "-" : fault.control) << " | " << fault.fault << '\n';
    }
}
