#include "platform/ui/OutermostLoop.h"

#include "platform/ui/OutermostCalls.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

bool InsideNestedLoop() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && IsUiThread() && COutermostCalls::Of(app)->Nested();
}

bool PostToOutermostLoop(std::function<void()> call) {
    return QCoreApplication::instance() && COutermostCalls::PostRunOrKeep(std::move(call));
}

void EndModalWindows() {
    // A menu's loop ends when it closes; a menu may open another, so a few rounds.
    for (int round = 0; round < 16; ++round) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    std::vector<QPointer<QDialog>> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && (dialog->isModal() || !dialog->windowTitle().isEmpty()))
            dialogs.emplace_back(dialog);
    }
    // A reject may take other dialogs with it: each is looked at again first.
    for (const QPointer<QDialog>& dialog : dialogs) {
        if (!dialog || !dialog->isVisible()) continue;
        dialog->reject();
        if (dialog && dialog->isVisible() && dialog->isModal()) dialog->QDialog::done(QDialog::Rejected);
    }
}
