#pragma once
// What assistive tools and the end-to-end tests see: the controls below a
// window that a user can act on but that carry no accessible name.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

inline std::vector<std::string> UnnamedControls(QWidget* root) {
    std::vector<std::string> unnamed;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool actionable = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (!actionable || !w->isVisibleTo(root)) continue;
        // A line edit inside a combo box is named by the combo box.
        if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        if (accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty()) continue;
        unnamed.push_back(std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "' at " +
                          std::to_string(w->x()) + "," + std::to_string(w->y()));
    }
    return unnamed;
}
