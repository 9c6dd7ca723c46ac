/*
 * Draws one screen of the wall and passes its mouse input on to the owning panel. The setters
 * change the widget's own copy of the record and ask for a repaint, and paintEvent reads
 * everything from that copy and from the frame images shared through the panel. Selection is
 * therefore only displayed here; presses and double clicks are decided by the panel.
 */
#include "plugins/tvwall/view/CScreen.h"
#include "plugins/tvwall/view/WallWidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "palette/WallPalette.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/WallTexts.h"
#include "plugins/tvwall/view/CWallPanel.h"

namespace {

constexpr int kBorder = 1;

}  // namespace

// The last two arguments are extents, not edges: length runs across and width runs down. With x =
// 0.25 and length = 0.5 the right edge is stored as 0.75.
CScreen::CScreen(CWallPanel& panel, const ST_SCREEN_INFO& info, float x, float y, float length, float width)
    : QWidget(&panel), m_panel(panel), m_info(info), m_left(x), m_top(y), m_right(x + length), m_bottom(y + width) {
    m_font.setPixelSize(12);
    setFocusPolicy(Qt::ClickFocus);
    UpdateName();
}

void CScreen::UpdateName() {
    // The name is a field of fixed size, so its size goes along to bound the read.
    setAccessibleName(QString::fromStdString(TextFromField(m_info.name, sizeof m_info.name)));
}

void CScreen::SetSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void CScreen::SetOnline(int state) {
    m_info.onlineState = state;
    update();
}

void CScreen::SetLock(int lock) {
    if (m_info.lockState == lock) return;
    m_info.lockState = lock;
    update();
}

void CScreen::paintEvent(QPaintEvent*) {
    const ScreenFrame& frame = m_panel.Frame();
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(),
                     WallColour(m_info.onlineState != 0 ? WallPalette::kScreenOnline : WallPalette::kScreenOffline));
    // All frame images are inset by the border, which is drawn around them afterwards.
    const int b = kBorder;
    painter.drawImage(b, b, frame.leftUp);
    // The top strip ends where the right corner begins: for a widget 200 wide, a border of 1 and a
    // corner 10 wide, that is 189.
    const int topEnd = w - b - frame.rightUp.width();
    TileAcross(painter, frame.top, b, b + frame.leftUp.width(), topEnd);
    painter.drawImage(topEnd, b, frame.rightUp);
    const int sideEnd = h - b - frame.leftBottom.height();
    TileDown(painter, frame.left, b, b + frame.leftUp.height(), sideEnd);
    TileDown(painter, frame.right, w - frame.right.width() - b, b + frame.rightUp.height(), sideEnd);
    painter.drawImage(b, h - b - frame.leftBottom.height(), frame.leftBottom);
    TileAcross(painter, frame.bottom, h - b - frame.bottom.height(), b + frame.leftBottom.width(),
               w - b - frame.rightBottom.width());
    painter.drawImage(w - b - frame.rightBottom.width(), h - b - frame.rightBottom.height(), frame.rightBottom);

    painter.setPen(QPen(WallColour(m_selected ? WallPalette::kScreenSelected : WallPalette::kScreenBorder), b));
    // A one-pixel outline reaches one pixel past the given size, so w - 1 and h - 1 keep its right
    // and lower lines inside the widget.
    painter.drawRect(0, 0, w - 1, h - 1);
    // The lock is drawn only for a screen that is online and whose state is exactly 1, and only if
    // its image was loaded.
    if (m_info.onlineState != 0 && m_info.lockState == 1 && !frame.lock.isNull())
        painter.drawImage((w - frame.lock.width()) / 2, (h - frame.lock.height()) / 2, frame.lock);

    IWallView& view = m_panel.View();
    const WallTextSource text = [&view](const char* section, const char* key) { return view.Text(section, key); };
    painter.setFont(m_font);
    painter.setPen(WallColour(WallPalette::kScreenText));
    const int line = painter.fontMetrics().height();
    const int left = b + 3 + frame.left.width();
    // The labels start inside the frame and step down by the font height plus 3. With a border of
    // 1, a top strip of 5 and a line of 15, they start at 9, 27 and 45. drawText takes a baseline,
    // hence the added ascent.
    int y = b + 3 + frame.top.height();
    painter.drawText(left, y + painter.fontMetrics().ascent(), QString::fromStdString(ScreenIdLabel(text, m_info.id)));
    y += line + 3;
    painter.drawText(left, y + painter.fontMetrics().ascent(),
                     QString::fromStdString(ScreenNumberLabel(text, m_info.screenNum)));
    y += line + 3;
    painter.drawText(left, y + painter.fontMetrics().ascent(),
                     QString::fromStdString(ScreenDecoderLabel(text, m_info.puMinorType)));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(TextFromField(m_info.name, sizeof m_info.name)));
}

void CScreen::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_panel.OnScreenPressed(*this);
    } else if (event->button() == Qt::RightButton) {
        m_panel.ShowScreenMenu(*this, event->globalPosition().toPoint());
    }
}

void CScreen::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_panel.OnScreenDoubleClicked(*this);
}
