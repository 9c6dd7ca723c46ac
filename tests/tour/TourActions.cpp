#include "tests/tour/TourActions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <memory>
#include <typeinfo>

#include "controls/CListCtrlSheet.h"
#include "controls/SheetMessages.h"
#include "controls/SkinLook.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"

namespace tour {
namespace {

void SendMouse(QWidget* control, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(control->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(control, &event);
}

void SendKey(QWidget* control, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
}

QTreeWidgetItem* Child(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text) {
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == text) return item;
    }
    return nullptr;
}

}  // namespace

QWidget* Named(const char* objectName) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (window->objectName() == objectName) return window;
        if (QWidget* found = window->findChild<QWidget*>(objectName)) return found;
    }
    return nullptr;
}

QWidget* Item(QWidget* parent, int id) { return parent ? GetDlgItem(parent, id) : nullptr; }

void Click(QWidget* control) {
    if (!control) return;
    QPointer<QWidget> alive(control);
    const QPoint centre = control->rect().center();
    SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, centre);
    // The press may have run a modal dialog already and removed the control.
    if (alive) SendMouse(alive, QEvent::MouseButtonRelease, Qt::LeftButton, centre);
}

void DoubleClick(QWidget* control, QPoint at) {
    QPointer<QWidget> alive(control);
    SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, at);
    if (alive) SendMouse(alive, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    if (alive) SendMouse(alive, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    if (alive) SendMouse(alive, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

void RightClick(QWidget* control, QPoint at) {
    if (!control) return;  // the window to click did not open: the stop reports it
    QPointer<QWidget> alive(control);
    SendMouse(control, QEvent::MouseButtonPress, Qt::RightButton, at);
    if (alive) SendMouse(alive, QEvent::MouseButtonRelease, Qt::RightButton, at);
}

void ClickAt(QWidget* control, QPoint at) {
    if (!control) return;
    QPointer<QWidget> alive(control);
    SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, at);
    if (alive) SendMouse(alive, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

void ContextMenuAt(QWidget* control, QPoint at) {
    if (!control) return;
    RightClick(control, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
}

void RightClickOn(QWidget* area, QPoint at) {
    if (!area) return;
    QWidget* target = area->childAt(at);
    if (!target) target = area;
    RightClick(target, target->mapFrom(area, at));
}

std::string ClassOf(const QWidget* widget) {
    const char* name = typeid(*widget).name();
    // Itanium names of classes at namespace scope: the length, then the name.
    while (*name >= '0' && *name <= '9') ++name;
    return name;
}

QWidget* WindowOfClass(const char* className) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && ClassOf(window) == className) return window;
    }
    return nullptr;
}

void CancelWithOwner(QWidget* window) {
    QPointer<QWidget> owner(window->parentWidget() ? window->parentWidget()->window() : nullptr);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
    // The owner's own handler goes on first (it ran the window modally).
    QTimer::singleShot(100, qApp, [owner] {
        if (auto* dialog = qobject_cast<QDialog*>(owner.data())) dialog->reject();
    });
}

namespace {

// Waits up to 15 s for a pop-up menu and chooses in it the item `pick` names.
std::shared_ptr<MenuChoice> ChooseInNextMenuWith(std::function<QAction*(QMenu*)> pick) {
    auto outcome = std::make_shared<MenuChoice>(MenuChoice::kPending);
    auto* poll = new QTimer(qApp);
    // It stands for the user, whose input a menu's nested loop takes while it holds timers.
    RunDuringWaits(poll);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    QObject::connect(poll, &QTimer::timeout, [poll, outcome, end, pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && std::chrono::steady_clock::now() < end) return;
        poll->stop();
        poll->deleteLater();
        if (!menu) {
            *outcome = MenuChoice::kNoMenu;
            return;
        }
        QAction* action = pick(menu);
        if (!action || !action->isEnabled()) {
            *outcome = MenuChoice::kNotOffered;
            menu->close();
            return;
        }
        // Set first: the command may run a modal loop of its own.
        *outcome = MenuChoice::kChosen;
        menu->setActiveAction(action);
        SendKey(menu, Qt::Key_Return);
    });
    poll->start(50);
    return outcome;
}

}  // namespace

std::shared_ptr<MenuChoice> ChooseInNextMenu(unsigned commandId) {
    return ChooseInNextMenuWith([commandId](QMenu* menu) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->property("zmenuId").toUInt() == commandId) return action;
        }
        return nullptr;
    });
}

void ChooseInNextMenuAt(int position) {
    ChooseInNextMenuWith([position](QMenu* menu) -> QAction* {
        int place = 0;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && place++ == position) return action;
        }
        return nullptr;
    });
}

QWidget* ChildOfClass(QWidget* root, const char* className) {
    if (!root) return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->isVisible() && ClassOf(child) == className) return child;
    }
    return nullptr;
}

QWidget* OpenTreePath(QWidget* root, const std::vector<std::string>& path, QPoint* centre) {
    if (!root || path.empty()) return nullptr;
    // A window may hold more trees (a list drawn by a tree beside it): the
    // one whose top level shows the path's first node, once it shows it.
    const QString top = QString::fromStdString(path.front());
    QTreeWidget* tree = nullptr;
    const auto showsTop = [&] {
        for (QTreeWidget* each : root->findChildren<QTreeWidget*>()) {
            if (each->isVisible() && Child(each, nullptr, top)) {
                tree = each;
                return true;
            }
        }
        return false;
    };
    if (!DispatchUntil(showsTop)) {
        std::fprintf(stderr, "tour: no tree shows \"%s\" at its top\n", path.front().c_str());
        return nullptr;
    }
    // The nodes are opened with the keyboard, the pointer off the tree: the
    // tree takes a selection change while the pointer rests on it for a click
    // on the item under the pointer, and the tour's own presses and right
    // clicks (sent, not made by a pointer) left it believing the pointer is there.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tree->viewport(), &leave);
    QTreeWidgetItem* item = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
        const QString text = QString::fromStdString(path[i]);
        QTreeWidgetItem* parent = item;
        if (!DispatchUntil([&] { return (item = Child(tree, parent, text)) != nullptr; })) {
            std::string shown;
            const int count = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int c = 0; c < count; ++c)
                shown += " \"" + (parent ? parent->child(c) : tree->topLevelItem(c))->text(0).toStdString() + "\"";
            std::fprintf(stderr, "tour: the tree shows no \"%s\" (there:%s)\n", path[i].c_str(), shown.c_str());
            return nullptr;
        }
        tree->scrollToItem(item);
        if (i + 1 < path.size()) {
            // As the operator opens it: select the node, then the Right key.
            tree->setCurrentItem(item);
            SendKey(tree, Qt::Key_Right);
        }
    }
    tree->setCurrentItem(item);
    if (centre) *centre = tree->visualItemRect(item).center();
    return tree->viewport();
}

void ShowSheetPage(QWidget* sheet, int page) {
    auto* list = static_cast<CListCtrlSheet*>(Item(sheet, ID_SHEET_PAGELIST));
    if (!list || page >= list->GetItemCount()) return;
    // The rows are as tall as a line of the list's row font.
    const int rowHeight = QFontMetrics(SkinFont(28)).height();
    const QPoint at(list->width() / 2, page * rowHeight + rowHeight / 2);
    SendMouse(list, QEvent::MouseButtonPress, Qt::LeftButton, at);
    SendMouse(list, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

void PressEscape(QWidget* window) {
    if (window) SendKey(window, Qt::Key_Escape);
}

void TypeAndPress(QWidget* dialog, int editId, const char* text, int buttonId) {
    if (auto* edit = qobject_cast<QLineEdit*>(Item(dialog, editId))) {
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
    Click(Item(dialog, buttonId));
}

}  // namespace tour
