/*
 * Paints a radio button from small pixel tables and keeps its check state itself. A left press
 * lights the ring, a release inside the widget sets the check and clears it in the rest of the
 * dialog group, and paintEvent lays circle, ring and dot over each other according to m_hot and
 * m_check. Mouse events go straight to QAbstractButton, past any handling in COwnerDrawButton.
 */
#include "controls/CZRadioButton.h"

#include "controls/ButtonDrawing.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// A set of pixels inside the 13 x 13 box: a colour per letter and, per row,
// "column:letter" entries.
struct PixelSet {
    // A letter's position in this string is its index into colours, so the two have to keep the
    // same length and order. J is left out in the tables below, which puts K at index 9.
    const char* letters;
    const QRgb* colours;
    const char* rows[13];
};

const QRgb kCircleColours[] = {qRgb(164, 184, 198), qRgb(90, 128, 160),  qRgb(133, 158, 175), qRgb(180, 196, 207),
                               qRgb(102, 135, 163), qRgb(171, 186, 197), qRgb(181, 196, 207), qRgb(87, 124, 156),
                               qRgb(169, 185, 195), qRgb(223, 228, 229), qRgb(164, 183, 198), qRgb(222, 228, 229)};
const PixelSet kCircle = {
    "ABCDEFGHIKLM",
    kCircleColours,
    {"4:A 5:B 6:C 7:B 8:A", "2:D 3:C 4:E 5:F 7:F 8:E 9:C 10:D", "1:G 2:H 3:I 9:I 10:H 11:G",
     "0:K 1:C 2:I 10:I 11:C 12:K", "0:L 1:E 11:E 12:L", "0:E 1:L 11:L 12:E", "0:C 12:C", "0:E 1:L 11:L 12:E",
     "0:L 1:E 11:E 12:L", "0:K 1:C 2:I 10:I 11:C 12:K", "1:G 2:H 3:I 9:I 10:H 11:G", "2:D 3:C 4:E 5:F 7:F 8:E 9:C 10:D",
     "3:M 4:A 5:B 6:C 7:B 8:A 9:K"}};

const QRgb kDotColours[] = {qRgb(242, 237, 215), qRgb(160, 209, 148), qRgb(77, 191, 72), qRgb(172, 222, 160),
                            qRgb(85, 213, 81),   qRgb(67, 195, 63),   qRgb(41, 168, 38), qRgb(66, 195, 63),
                            qRgb(56, 185, 53),   qRgb(33, 161, 33),   qRgb(37, 149, 32), qRgb(34, 162, 32),
                            qRgb(35, 149, 33)};
const PixelSet kDot = {"ABCDEFGHIKLMN",
                       kDotColours,
                       {"", "", "", "6:A", "5:B 6:C 7:B", "4:D 5:E 6:F 7:G 8:D", "4:C 5:H 6:I 7:K 8:L",
                        "4:D 5:F 6:M 7:M 8:D", "5:B 6:N 7:B", "", "", "", ""}};

const QRgb kRingColours[] = {qRgb(244, 212, 140), qRgb(181, 196, 207), qRgb(253, 214, 132), qRgb(252, 220, 152),
                             qRgb(247, 227, 179), qRgb(242, 237, 215), qRgb(251, 200, 99),  qRgb(254, 223, 156),
                             qRgb(254, 220, 152), qRgb(233, 236, 210), qRgb(253, 217, 140), qRgb(252, 211, 124),
                             qRgb(246, 224, 172)};
const PixelSet kRing = {
    "ABCDEFGHIKLMN",
    kRingColours,
    {"", "6:A", "3:B 4:B 5:C 6:C 7:C 8:C 9:C", "3:D 4:D 5:E 6:F 7:E 8:G 9:G", "2:H 3:I 4:K 8:K 9:G 10:G",
     "2:L 3:E 9:E 10:G", "1:H 2:I 3:K 9:K 10:G 11:G", "2:M 3:N 9:G 10:G", "2:H 3:I 4:K 8:K 9:G 10:G",
     "3:L 4:L 5:E 7:E 8:G 9:G", "4:G 5:G 6:G 7:G 8:G", "6:G", ""}};

// Splits each row into entries and draws one point per entry, offset from the origin; an empty row
// draws nothing. In kDot, "7:K" of row 6 gives column 7 and colour index 9, qRgb(33, 161, 33), at
// origin + (7, 6). A letter has to occur in the set's letters, since indexOf would return -1
// otherwise.
void DrawPixels(QPainter& painter, const QPoint& origin, const PixelSet& set) {
    const QString letters = QString::fromLatin1(set.letters);
    for (int row = 0; row < 13; ++row) {
        const QStringList entries = QString::fromLatin1(set.rows[row]).split(' ', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            const int column = entry.section(':', 0, 0).toInt();
            const auto colour = letters.indexOf(entry.section(':', 1, 1));
            painter.setPen(QColor(set.colours[colour]));
            painter.drawPoint(origin.x() + column, origin.y() + row);
        }
    }
}

}  // namespace

CZRadioButton::CZRadioButton(QWidget* parent) : COwnerDrawButton(parent, BS_AUTORADIOBUTTON) {}

// Changes this button alone and leaves the group as it is, which lets UncheckGroup call it on the
// others without going round again. Any non-zero state paints the dot.
void CZRadioButton::SetCheck(int state) {
    m_check = state;
    update();
}

void CZRadioButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_hot = 1;
        repaint();
    }
    QAbstractButton::mousePressEvent(event);
}

void CZRadioButton::mouseReleaseEvent(QMouseEvent* event) {
    // The ordinary click first, then the state.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_check = 1;
        m_hot = 0;
        UncheckGroup();
        update();
    }
}

void CZRadioButton::UncheckGroup() {
    // Counts on the group walk coming back round to this button, which ends the loop; a null item
    // ends it too.
    for (QWidget* other = GetNextDlgGroupItem(this); other && other != this; other = GetNextDlgGroupItem(other)) {
        auto* radio = dynamic_cast<CZRadioButton*>(other);
        // Either bit 0 or bit 3 is enough; BS_AUTORADIOBUTTON, 9 in Win32, has both.
        if (radio && (radio->GetButtonStyle() & 0x9) != 0) {
            radio->SetCheck(0);
        }
    }
}

void CZRadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect item = rect();
    painter.fillRect(item, ToQColor(m_background));
    const bool leftText = (m_style & BS_LEFTTEXT) != 0;
    const QRect box = ButtonBoxRect(item, leftText);

    DrawPixels(painter, box.topLeft(), kCircle);

    const QString label = text();
    painter.setFont(font());
    if (!label.isEmpty()) {
        if (!isEnabled()) {
            DrawDisabledLabel(painter, leftText ? box.left() : box.left() + 15, box.top() + 1, label);
        } else {
            QRect textRect = item;
            if (!leftText) {
                textRect.setLeft(box.left() + box.width() + 1);
            }
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine, label);
        }
    }

    // The ring goes over the circle because they share pixels, such as columns 3 and 9 of row 2,
    // where the ring's colour has to win. The dot meets the ring just at column 6 of row 3, in the
    // same colour.
    if (m_hot) {
        DrawPixels(painter, box.topLeft(), kRing);
    }
    if (m_check) {
        DrawPixels(painter, box.topLeft(), kDot);
    }
}
