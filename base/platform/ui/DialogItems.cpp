/*
 * Ids, group starts and owners are kept as dynamic properties on the widgets themselves, so no
 * table has to be cleaned up when a widget goes. Lookups walk the live widget tree through
 * ChildWidgets, and the HWND overloads only convert handles and hand on to the widget versions.
 */
#include "platform/ui/DialogItems.h"

#include "platform/ui/WindowHandle.h"

#include <QQueue>
#include <QWidget>

namespace {
const char kCtrlIdProperty[] = "zevoCtrlId";
const char kGroupProperty[] = "zevoGroupStart";
const char kOwnerProperty[] = "zevoOwner";

QList<QWidget*> ChildWidgets(const QWidget* parent) {
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}
}  // namespace

void SetDlgCtrlID(QWidget* control, int id) {
    if (control) {
        control->setProperty(kCtrlIdProperty, id);
    }
}

int GetDlgCtrlID(const QWidget* control) { return control ? control->property(kCtrlIdProperty).toInt() : 0; }

int GetDlgCtrlID(HWND control) { return GetDlgCtrlID(WidgetFromHandle(control)); }

QWidget* GetDlgItem(const QWidget* dialog, int id) {
    if (!dialog) {
        return nullptr;
    }
    QQueue<const QWidget*> pending;
    pending.enqueue(dialog);
    while (!pending.isEmpty()) {
        for (QWidget* child : ChildWidgets(pending.dequeue())) {
            // A widget without the property reads as 0, so asking for id 0 finds the first
            // descendant that has no id.
            if (GetDlgCtrlID(child) == id) {
                return child;
            }
            pending.enqueue(child);
        }
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) { return WindowHandle(GetDlgItem(WidgetFromHandle(dialog), id)); }

void SetGroupStart(QWidget* control, bool start) {
    if (control) {
        control->setProperty(kGroupProperty, start);
    }
}

bool IsGroupStart(const QWidget* control) { return control && control->property(kGroupProperty).toBool(); }

QWidget* GetNextDlgGroupItem(QWidget* control, bool previous) {
    if (!control || !control->parentWidget()) {
        return control;
    }
    const QList<QWidget*> siblings = ChildWidgets(control->parentWidget());
    const int at = static_cast<int>(siblings.indexOf(control));
    if (at < 0) {
        return control;
    }
    // With siblings A, B, C, D where A and D start groups, C gives first = 0 and last = 2: next
    // from C wraps to A, previous from A wraps to C. Controls before any group start form a group
    // from index 0.
    int first = at;
    while (first > 0 && !IsGroupStart(siblings[first])) {
        --first;
    }
    int last = at;
    while (last + 1 < siblings.size() && !IsGroupStart(siblings[last + 1])) {
        ++last;
    }
    if (previous) {
        return siblings[at == first ? last : at - 1];
    }
    return siblings[at == last ? first : at + 1];
}

void SetWindowOwner(QWidget* window, QWidget* owner) {
    if (window) {
        // Kept as a handle number, not a widget pointer, so GetWindowOwner can look it up again
        // and fall back to the parent when no widget answers to it.
        window->setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<quintptr>(WindowHandle(owner))));
    }
}

QWidget* GetWindowOwner(const QWidget* window) {
    if (!window) {
        return nullptr;
    }
    QVariant owner = window->property(kOwnerProperty);
    if (owner.isValid()) {
        if (QWidget* widget = WidgetFromHandle(reinterpret_cast<HWND>(owner.value<quintptr>()))) {
            return widget;
        }
    }
    return window->parentWidget();
}
