#include "tests/tour/TourChecks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <set>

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
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // An edit the operator types in scrolls its text; one that only shows a value must fit it.
        if (edit->echoMode() != QLineEdit::Normal || !edit->isReadOnly()) return {};
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        // The edit keeps 2 pixels on each side of its text.
        const QRect box = edit->style()
                              ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                              .adjusted(margins.left() + 2, margins.top(), -margins.right() - 2, -margins.bottom());
        return {edit->text(), box};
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

namespace {

// Trees whose every item shows a picture by their own rule.
bool AlwaysPictured(const QWidget* tree) { return ClassOf(tree) == "CTreeCtrlEx"; }

int Depth(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent()) ++depth;
    return depth;
}

std::string ItemLabel(const QTreeWidgetItem* item, int column) {
    return "item \"" + item->text(column).toStdString() + "\"";
}

}  // namespace

std::vector<TourFault> CheckItems(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    for (QTreeWidget* tree : root->findChildren<QTreeWidget*>()) {
        if (!Shows(tree, root)) continue;
        std::set<int> cutColumns;  // one fault per column
        const QRect viewport = tree->viewport()->rect();
        std::vector<QTreeWidgetItem*> shown;
        bool anyPicture = false;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            if (item->isHidden() || !viewport.intersects(tree->visualItemRect(item))) continue;
            shown.push_back(item);
            if (!item->icon(0).isNull()) anyPicture = true;
        }
        const bool pictured = AlwaysPictured(tree) || anyPicture;
        // A cell keeps about 3 pixels of margin on each side of its text.
        constexpr int kCellMargins = 6;
        for (QTreeWidgetItem* item : shown) {
            if (pictured && item->icon(0).isNull())
                faults.push_back({window, ControlLabel(tree), ItemLabel(item, 0) + " shows no picture"});
            const QRect row = tree->visualItemRect(item);
            for (int column = 0; column < tree->columnCount(); ++column) {
                if (tree->isColumnHidden(column) || tree->columnWidth(column) <= 0) continue;
                const QString text = item->text(column);
                if (text.trimmed().isEmpty()) continue;
                int left = tree->header()->sectionViewportPosition(column);
                int width = tree->columnWidth(column);
                if (column == 0) {
                    const int indent = tree->indentation() * (Depth(item) + (tree->rootIsDecorated() ? 1 : 0));
                    left += indent;
                    width -= indent;
                    if (!item->icon(0).isNull())
                        width -= tree->iconSize().width() > 0 ? tree->iconSize().width() + 4 : 20;
                }
                // What the view shows of the column: a column past the view's right edge is cut by
                // it, unless the view scrolls there.
                if (!tree->horizontalScrollBar()->isVisible()) width = std::min(width, viewport.right() + 1 - left);
                // The item's own font where it has one, else the list's.
                const QVariant own = item->data(column, Qt::FontRole);
                const QFontMetrics metrics(own.isValid() ? own.value<QFont>() : tree->font());
                const int needed = WidestLine(metrics, text, nullptr) + kCellMargins;
                if (needed > width + 1 && cutColumns.insert(column).second) {
                    faults.push_back({window, ControlLabel(tree),
                                      ItemLabel(item, column) + " cut: needs " + std::to_string(needed) + " px, has " +
                                          std::to_string(width)});
                }
                if (metrics.height() > row.height() + 2) {
                    faults.push_back({window, ControlLabel(tree),
                                      ItemLabel(item, column) + " cut: needs " + std::to_string(metrics.height()) +
                                          " px of height, has " + std::to_string(row.height())});
                }
            }
        }
    }
    return faults;
}

namespace {

// The window manager's stacking order of the managed windows, bottom first
// (its _NET_CLIENT_LIST_STACKING, read with xprop); empty when unknown.
std::vector<unsigned long> StackingOrder() {
    std::vector<unsigned long> order;
    FILE* pipe = ::popen("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null", "r");
    if (!pipe) return order;
    char line[8192];
    std::string text;
    while (std::fgets(line, sizeof line, pipe)) text += line;
    ::pclose(pipe);
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        order.push_back(std::stoul(text.substr(at), nullptr, 16));
    return order;
}

// A window of its own that stands over `top` by design (an overlay, a pop-up of its controls).
bool OwnedBy(const QWidget* window, const QWidget* top) {
    return window->parentWidget() && window->parentWidget()->window() == top;
}


// Whether `window` is one `top` was opened from (its owner, or theirs): the
// window system may name it at a point of a frameless window's edge.
bool OpenedFrom(const QWidget* top, const QWidget* window) {
    for (const QWidget* up = top->parentWidget(); up; up = up->parentWidget())
        if (up->window() == window) return true;
    return false;
}

}  // namespace

std::vector<TourFault> CheckPlacesShown(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    QWidget* top = root->window();
    std::vector<QWidget*> controls{root};
    for (QWidget* control : root->findChildren<QWidget*>()) controls.push_back(control);
    for (QWidget* control : controls) {
        if (!Shows(control, top) || (control->isWindow() && control != top)) continue;
        if (control->window() != top) continue;
        // Inside each ancestor: every widget clips its children. A scroll
        // area's content is meant to run past its viewport.
        // A slider's thumb stands over its track's edges by its skin's design.
        const bool thumb = ClassOf(control) == "CZThumbButton";
        for (QWidget* up = control->parentWidget(); up && control != top && !thumb; up = up->parentWidget()) {
            if (up->isWindow()) break;
            if (qobject_cast<QAbstractScrollArea*>(up->parentWidget()) || qobject_cast<QAbstractScrollArea*>(up)) break;
            const QRect inUp(control->mapTo(up, QPoint(0, 0)), control->size());
            if (!up->rect().contains(inUp)) {
                faults.push_back({window, ControlLabel(control),
                                  "runs past " + ControlLabel(up) + ": " + std::to_string(inUp.x()) + "," +
                                      std::to_string(inUp.y()) + " " + std::to_string(inUp.width()) + "x" +
                                      std::to_string(inUp.height()) + " in " + std::to_string(up->width()) + "x" +
                                      std::to_string(up->height())});
                break;
            }
        }
        // On top where it stands: what the window system has there.
        const QPoint middle = control->mapToGlobal(control->rect().center());
        if (!top->screen() || !top->screen()->geometry().contains(middle)) continue;
        QWidget* there = QApplication::topLevelAt(middle);
        // A modeless window an event opened (an alarm's video pop-up) may stand over any window.
        if (there && there != top && there->windowType() != Qt::ToolTip && !OwnedBy(there, top) &&
            !OpenedFrom(top, there) && there->isModal()) {
            faults.push_back(
                {window, ControlLabel(control),
                 "hidden under the window " + ControlLabel(there) + " \"" + there->windowTitle().toStdString() + "\""});
            break;  // one is enough: the rest lie under it too
        }
    }
    // The windows standing over it (an overlay box) are above it in the
    // window manager's stacking order (bottom first).
    const std::vector<unsigned long> stacking = StackingOrder();
    const auto place = [&stacking](const QWidget* w) {
        const auto at = std::find(stacking.begin(), stacking.end(), static_cast<unsigned long>(w->winId()));
        return at == stacking.end() ? -1 : static_cast<int>(at - stacking.begin());
    };
    const int topPlace = place(top);
    for (QWidget* owned : QApplication::topLevelWidgets()) {
        if (topPlace < 0 || !owned->isVisible() || !OwnedBy(owned, top) || owned->windowType() == Qt::ToolTip ||
            owned->windowType() == Qt::Popup)
            continue;
        const int ownedPlace = place(owned);
        if (ownedPlace >= 0 && ownedPlace < topPlace)
            faults.push_back({window, ControlLabel(owned), "its window is mapped under the window it stands over"});
    }
    return faults;
}

std::vector<TourFault> CheckNoSideScroll(const std::string& window, QWidget* root) {
    std::vector<TourFault> faults;
    for (QTreeWidget* list : root->findChildren<QTreeWidget*>()) {
        QScrollBar* across = list->horizontalScrollBar();
        if (!Shows(list, root) || list->isHeaderHidden() || !across || !across->isVisible()) continue;
        faults.push_back({window, ControlLabel(list),
                          "a horizontal scroll bar shows: its columns need " +
                              std::to_string(list->header()->length()) + " px, the view has " +
                              std::to_string(list->viewport()->width())});
    }
    return faults;
}
