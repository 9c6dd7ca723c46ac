#pragma once
// What the plug-ins' window tests share: the installation's English texts in
// the process's language object, waiting on the user-interface thread and
// clicking a widget.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <string>

#include "language/IZLanguage.h"
#include "tests/support/DispatchUntil.h"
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

// A left click on the widget's centre as a widget that acts on the release sees it.
inline void ReleaseClickOn(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}
