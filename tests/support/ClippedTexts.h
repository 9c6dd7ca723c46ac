#pragma once
// What an operator cannot read whole: the labels, picture buttons, radio
// buttons and check boxes below a window whose text, measured in the font it
// is drawn in, needs more room than the control gives it (a wrapping label:
// more lines than fit its height).
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/CImgButton.h"
#include "controls/COwnerDrawButton.h"

// Where the text of a radio button or check box begins: after its 13-pixel box.
constexpr int kOwnerDrawnTextLeft = 15;

inline std::string DescribeClipped(const QWidget* w, const QString& text, int needed, int room) {
    return std::string(w->metaObject()->className()) + " '" + text.toStdString() + "' needs " + std::to_string(needed) +
           " pixels, has " + std::to_string(room);
}

inline std::vector<std::string> ClippedTexts(QWidget* root) {
    std::vector<std::string> clipped;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0) continue;
        const QFontMetrics metrics(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
            const QRect room =
                label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            if (label->wordWrap()) {
                const int needed =
                    metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text).height();
                if (needed > room.height())
                    clipped.push_back(DescribeClipped(w, text, needed, room.height()) + " high");
            } else {
                const int needed = metrics.horizontalAdvance(text);
                if (needed > room.width()) clipped.push_back(DescribeClipped(w, text, needed, room.width()));
            }
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button || button->text().isEmpty()) continue;
        const QString text = button->text();
        const int needed = metrics.horizontalAdvance(text);
        int room = 0;
        if (auto* picture = dynamic_cast<CImgButton*>(w)) {
            int alignment = 0;
            const QRect area = picture->TextRect(&alignment);
            if (alignment & Qt::TextWordWrap) continue;
            room = area.width();
        } else if (dynamic_cast<COwnerDrawButton*>(w)) {
            room = w->width() - kOwnerDrawnTextLeft;
        } else {
            continue;
        }
        if (needed > room) clipped.push_back(DescribeClipped(w, text, needed, room));
    }
    return clipped;
}
