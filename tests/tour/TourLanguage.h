#pragma once
// The language check of the player's and the set-up tool's stops: in the
// English tour no text a user sees or hears of (captions, buttons, labels,
// tabs, headers, tips, accessible names) is Chinese. User-interface thread only.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace tour {

inline bool HasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
    }
    return false;
}

// "<control>: <text>" for each Chinese text shown in `root` and its children.
inline std::vector<std::string> ChineseTexts(QWidget* root) {
    std::vector<std::string> found;
    auto note = [&found](const QWidget* control, const QString& text) {
        if (HasChinese(text))
            found.push_back(control->metaObject()->className() + std::string(": ") + text.toStdString());
    };
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!control->isVisible()) continue;
        if (control->isWindow()) note(control, control->windowTitle());
        note(control, control->accessibleName());
        note(control, control->toolTip());
        if (auto* button = qobject_cast<QAbstractButton*>(control)) note(control, button->text());
        if (auto* label = qobject_cast<QLabel*>(control)) note(control, label->text());
        if (auto* tabs = qobject_cast<QTabBar*>(control))
            for (int i = 0; i < tabs->count(); ++i) note(control, tabs->tabText(i));
        if (auto* tree = qobject_cast<QTreeWidget*>(control))
            for (int i = 0; i < tree->columnCount(); ++i) note(control, tree->headerItem()->text(i));
    }
    return found;
}

}  // namespace tour
