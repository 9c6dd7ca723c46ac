/*
 * Composes the frame and text into an image once and copies that image on each paint. Setters
 * change only the stored state, so a change shows after Redraw, which SetText calls on request.
 */
#include "controls/CAlphaWnd.h"

#include "platform/ui/UiLook.h"

#include <QPainter>

CAlphaWnd::CAlphaWnd(QWidget* editor) : QWidget(editor) {
    // Painted over whatever the editor paints beneath (the live picture),
    // which shows through where the area draws nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

CAlphaWnd::~CAlphaWnd() = default;

void CAlphaWnd::SetText(const std::wstring& text, COLORREF textColour, BOOL redraw) {
    m_text = text;
    m_textColour = textColour;
    if (redraw) Redraw();
}

// Switches the frame colour alone; the caller must call Redraw to see it.
void CAlphaWnd::SetSelected(bool selected) { m_frameColour = selected ? m_selectedFrameColour : m_normalFrameColour; }

void CAlphaWnd::Redraw() {
    const int w = width();
    const int h = height();
    // At least one pixel each way, since a QImage of zero size is null and can't be painted on.
    m_composed = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    m_composed.fill(Qt::transparent);
    if (w > 0 && h > 0) {
        QPainter painter(&m_composed);
        // A two-pixel frame along the window's edges.
        painter.setPen(QPen(ToQColor(m_frameColour), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The pen is centred on this line, so an inset of 1 covers exactly the outer two pixels.
        painter.drawRect(QRectF(1, 1, w - 2, h - 2));
        if (!m_text.empty()) {
            painter.setPen(ToQColor(m_textColour));
            painter.setFont(MakeFont("宋体", 12, true));
            painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdWString(m_text));
        }
    }
    update();
}

void CAlphaWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_composed);
}
