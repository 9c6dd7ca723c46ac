#pragma once
// What the plug-ins' window tests share: the installation's English texts in
// the process's language object, waiting on the user-interface thread and
// clicking a widget.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/InstallFolder.h"

// The process's language object with the English texts, held for the whole
// run as the client shell holds it.
inline void LoadEnglishTexts() {
    static IZLanguage* language = [] {
        IZLanguage* texts = ZevoCreateLanguage();
        texts->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
        return texts;
    }();
    (void)language;
}

// Keeps the user-interface thread going until the condition holds (real time, at most `seconds`).
inline bool DispatchFor(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DispatchPending();
    }
    return true;
}

// A left click on the widget's centre as a widget that acts on the release sees it.
inline void ReleaseClickOn(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}
