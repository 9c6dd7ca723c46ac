#include "tests/tour/TourChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

#include "controls/CImgButton.h"
#include "controls/CListCtrlSheet.h"
#include "platform/ui/DialogItems.h"
#include "tests/tour/TourActions.h"

using tour::ClassOf;

namespace {

bool Shows(const QWidget* control, const QWidget* root) {
    return control->isVisible() && control->isVisibleTo(root) && control->width() > 0 && control->height() > 0;
}

QString PlainText(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The widest line of the text (a text may hold line breaks), and its lines.
int WidestLine(const QFontMetrics& metrics, const QString& text, int* lines) {
    const QStringList parts = text.split('\n');
    int widest = 0;
    for (const QString& part : parts) widest = std::max(widest, metrics.horizontalAdvance(part));
    if (lines) *lines = static_cast<int>(parts.size());
    return widest;
}

// The box a control draws its text in, and the text; an empty text when it
// draws none (or one the tour cannot measure).
struct TextBox {
    QString text;
    QRect box;
    bool wraps = false;
};

TextBox TextBoxOf(QWidget* control) {
    const std::string kind = ClassOf(control);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->pixmap().isNull()) return {};
        QRect box =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->indent() > 0) box.setLeft(box.left() + label->indent());
        return {PlainText(label), box, label->wordWrap()};
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable()) return {};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.currentText = combo->currentText();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        return {combo->currentText(), field.isValid() ? field : combo->rect()};
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) return {};
    QString text = button->text();
    text.remove('&');
    if (kind == "CImgButton" || kind == "CZThumbButton") {
        return {text, static_cast<CImgButton*>(control)->TextRect()};
    }
    if (kind == "CZCheckBox" || kind == "CZRadioButton") {
        // The 13-pixel box, then the text from the pixel after it.
        return {text, control->rect().adjusted(14, 0, 0, 0)};
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.text = text;
        const QStyle::SubElement element =
            qobject_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return {text, control->style()->subElementRect(element, &option, control)};
    }
    if (qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.text = text;
        return {text, control->style()->subElementRect(QStyle::SE_PushButtonContents, &option, control)};
    }
    return {text, control->rect()};
}

bool Uniform(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) return false;
        }
    }
    return true;
}

// Whether the middle of the picture holds a symbol: some row across it
// changes brightness markedly, or some column does more than the face's own
// gradient from top to bottom would (a minus is one bar along the rows).
bool ShowsSymbol(const QImage& image) {
    constexpr int kContrast = 40;
    const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    auto changes = [&image](QPoint from, QPoint step, int count) {
        int lightest = 0, darkest = 255;
        for (int i = 0; i < count; ++i) {
            const int grey = qGray(image.pixel(from + step * i));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
        return lightest - darkest;
    };
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        if (changes(QPoint(middle.left(), y), QPoint(1, 0), middle.width()) >= kContrast) return true;
    }
    // Down a column the face itself changes a little: a symbol changes it far more.
    const int face = changes(QPoint(2, middle.top()), QPoint(0, 1), middle.height());
    for (int x = middle.left(); x <= middle.right(); ++x) {
        if (changes(QPoint(x, middle.top()), QPoint(0, 1), middle.height()) >= face + kContrast) return true;
    }
    return false;
}

}  // namespace

std::string ControlLabel(const QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
    std::string label = ClassOf(control);
    if (const int id = GetDlgCtrlID(control)) label += " #" + std::to_string(id);
    if (!name.isEmpty()) label += " \"" + name.toStdString() + "\"";
    return label;
}

std::vector<TourFault> CheckTextsFit(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!Shows(control, root)) continue;
        const TextBox drawn = TextBoxOf(control);
        if (drawn.text.trimmed().isEmpty() || drawn.box.isEmpty()) continue;
        const QFontMetrics metrics(control->font());
        if (drawn.wraps) {
            const QRect needed = metrics.boundingRect(drawn.box, Qt::TextWordWrap, drawn.text);
            if (needed.height() > drawn.box.height() + 1) {
                faults.push_back({window, ControlLabel(control),
                                  "text cut: needs " + std::to_string(needed.height()) + " px of height, has " +
                                      std::to_string(drawn.box.height())});
            }
            continue;
        }
        int lines = 1;
        const int width = WidestLine(metrics, drawn.text, &lines);
        if (width > drawn.box.width() + 1) {
            faults.push_back({window, ControlLabel(control),
                              "text cut: \"" + drawn.text.toStdString() + "\" needs " + std::to_string(width) +
                                  " px, has " + std::to_string(drawn.box.width())});
        }
        const int height = lines == 1 ? metrics.ascent() + metrics.descent() : lines * metrics.lineSpacing();
        if (height > drawn.box.height() + 2) {
            faults.push_back({window, ControlLabel(control),
                              "text cut: \"" + drawn.text.toStdString() + "\" needs " + std::to_string(height) +
                                  " px of height, has " + std::to_string(drawn.box.height())});
        }
    }
    return faults;
}

std::vector<TourFault> CheckPictureButtons(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!Shows(control, root)) continue;
        const std::string kind = ClassOf(control);
        if (kind != "CImgButton" && kind != "CZThumbButton") continue;
        auto* button = static_cast<CImgButton*>(control);
        if (button->GetImageWidth() <= 0 || button->GetImageHeight() <= 0) {
            if (button->text().trimmed().isEmpty()) faults.push_back({window, ControlLabel(control), "no picture"});
            continue;
        }
        // What the button really draws: one colour all over is an empty
        // picture; a button without a text must show a symbol.
        const QImage drawn = control->grab().toImage();
        if (Uniform(drawn)) {
            faults.push_back({window, ControlLabel(control), "empty picture"});
        } else if (kind != "CZThumbButton" && button->text().trimmed().isEmpty() && !ShowsSymbol(drawn)) {
            faults.push_back({window, ControlLabel(control), "its picture shows no symbol (a plain face)"});
        }
    }
    return faults;
}

std::vector<TourFault> CheckPageListRows(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!Shows(control, root) || ClassOf(control) != "CListCtrlSheet") continue;
        auto* list = static_cast<CListCtrlSheet*>(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
        std::vector<QString> named;
        for (int i = 0; accessible && i < accessible->childCount(); ++i) {
            QAccessibleInterface* child = accessible->child(i);
            if (child && !child->state().invisible) named.push_back(child->text(QAccessible::Name).trimmed());
        }
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const QString text = list->GetItemText(row);
            if (std::find(named.begin(), named.end(), text.trimmed()) == named.end()) {
                faults.push_back({window, ControlLabel(control),
                                  "page list row " + std::to_string(row + 1) + " \"" + text.toStdString() +
                                      "\" has no accessible child of that name"});
            }
        }
    }
    return faults;
}

std::vector<TourFault> CheckMenuItems(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    auto* menu = qobject_cast<QMenu*>(root);
    if (!menu) return faults;
    int row = 0;
    for (QAction* action : menu->actions()) {
        ++row;
        if (action->isSeparator() || !action->isVisible()) continue;
        if (action->text().trimmed().isEmpty()) {
            faults.push_back({window, "menu item " + std::to_string(row), "no text (no accessible name)"});
        }
    }
    return faults;
}
