/*
 * Draws a button from up to two pictures and passes its mouse events on as window messages. The
 * pictures are either the button's own or shared ones, and painting asks CurrentNormal and
 * CurrentSelected which apply. A left press first asks the owner through NotifyOwner; the answer
 * decides whether it becomes a normal Qt press or is tracked in m_captured until the release. Tip
 * requests arrive through WindowProc and go to the parent before m_tipText is used.
 */
#include "controls/CImgButton.h"

#include "controls/CToolTipCtrl.h"
#include "controls/ClickNotification.h"
#include "controls/ControlMessages.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cwchar>

CImgButton::CImgButton(int fontHeight, QWidget* parent)
    : QAbstractButton(parent), m_textColour(Palette::kImageButtonText) {
    setFont(SkinFont(fontHeight));
    SendClicksToParent(this);
}

// A shared picture wins over the button's own, so each setter clears the other kind. Null means
// there is no picture.
const QImage* CImgButton::CurrentNormal() const {
    if (m_sharedNormal) {
        return m_sharedNormal;
    }
    return m_normal.isNull() ? nullptr : &m_normal;
}

const QImage* CImgButton::CurrentSelected() const {
    if (m_sharedSelected) {
        return m_sharedSelected;
    }
    return m_selected.isNull() ? nullptr : &m_selected;
}

void CImgButton::SetImages(const char* normalName, const char* selectedName, int cropX, int cropY, bool resize) {
    m_sharedNormal = nullptr;
    m_sharedSelected = nullptr;
    m_normal = QImage();
    m_selected = QImage();
    if (normalName) {
        LoadSkinImagePremultiplied(normalName, m_normal);
    }
    if (selectedName) {
        LoadSkinImagePremultiplied(selectedName, m_selected);
    }
    m_cropX = cropX;
    m_cropY = cropY;
    SizeToPicture(resize);
}

void CImgButton::SetSharedImages(const QImage* normal, const QImage* selected, int cropX, int cropY, bool resize) {
    m_normal = QImage();
    m_selected = QImage();
    m_sharedNormal = normal;
    m_sharedSelected = selected;
    m_cropX = cropX;
    m_cropY = cropY;
    SizeToPicture(resize);
}

// A 100x30 picture with crops of 4 and 2 gives a 96x28 button. With no normal picture the size is
// left alone.
void CImgButton::SizeToPicture(bool resize) {
    const QImage* normal = CurrentNormal();
    if (!normal) {
        return;
    }
    if (resize) {
        this->resize(normal->width() - m_cropX, normal->height() - m_cropY);
    }
    update();
}

void CImgButton::SetToolTip(CToolTipCtrl* tooltip, const wchar_t* text) {
    m_tooltip = tooltip;
    m_tipText = text ? std::wstring(text) : std::wstring();
    // Assistive tools name a button by its text, else by its tooltip.
    if (this->text().isEmpty()) setAccessibleName(QString::fromStdWString(m_tipText));
    if (m_tooltip) {
        m_tooltip->AddTool(this);  // text by callback, answered in WindowProc
    }
}

int CImgButton::GetImageWidth() const {
    const QImage* normal = CurrentNormal();
    return normal ? normal->width() : 0;
}

int CImgButton::GetImageHeight() const {
    const QImage* normal = CurrentNormal();
    return normal ? normal->height() : 0;
}

// Empty text gives 0 rather than the padding alone, so WidenToText does not widen a button for it.
int CImgButton::TextFitWidth(int padding) const {
    return text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 2 * padding;
}

void CImgButton::WidenToText(int width) {
    // The current width takes part in the maximum: a button 90 wide becomes 96 for text needing
    // 96, but stays 90 for text needing 80.
    const int needed = std::max({width, TextFitWidth(), this->width()});
    if (needed != this->width()) resize(needed, height());
}

void CImgButton::SetTextColors(COLORREF text, COLORREF hoverText) {
    m_textColour = text;
    m_hoverTextColour = hoverText;
    update();
}

void CImgButton::SetTextOffset(int x, int y) {
    m_textOffsetX = x;
    m_textOffsetY = y;
    update();
}

// A negative offset, such as the initial -1, leaves that axis centred. On a 100x30 button, offsets
// 10 and 4 give an area at (10,4) of 90x26, because the right and bottom edges stay in place.
QRect CImgButton::TextRect(int* alignment) const {
    QRect area = rect();
    int align = Qt::TextSingleLine;
    if (m_textOffsetX >= 0 && m_textOffsetY >= 0) {
        // The offsets inset the rectangle: moving it would push the text's
        // right end out of the button.
        area.setLeft(area.left() + m_textOffsetX);
        area.setTop(area.top() + m_textOffsetY);
        // Multi-line text replaces the flags instead of adding to them, since word wrap and
        // Qt::TextSingleLine contradict each other. It takes effect only here, with both offsets
        // set.
        align = m_multiLine ? Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap : align | Qt::AlignLeft | Qt::AlignTop;
    } else if (m_textOffsetX >= 0) {
        area.setLeft(area.left() + m_textOffsetX);
        align |= Qt::AlignLeft | Qt::AlignVCenter;
    } else if (m_textOffsetY >= 0) {
        area.setTop(area.top() + m_textOffsetY);
        align |= Qt::AlignHCenter | Qt::AlignTop;
    } else {
        align |= Qt::AlignCenter;
    }
    if (alignment) *alignment = align;
    return area;
}

void CImgButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect item = rect();
    COLORREF textColour = m_textColour;
    const QImage* normal = CurrentNormal();
    const QImage* picture = normal;
    if (m_hot || isDown()) {
        // The value -1 stands for no hover colour and keeps the normal one.
        if (m_hoverTextColour != static_cast<COLORREF>(-1)) {
            textColour = m_hoverTextColour;
        }
        if (const QImage* selected = CurrentSelected()) {
            picture = selected;
        }
    }
    if (picture && normal) {
        // The cut is measured on the normal picture even when the selected one is drawn, so the
        // two are expected to match in size. Drawing stretches this part over the whole button.
        const QRect source(m_cropX, m_cropY, normal->width() - m_cropX, normal->height() - m_cropY);
        painter.drawImage(item, *picture, source);
    }

    const QString label = text();
    if (label.isEmpty()) {
        return;
    }
    painter.setFont(font());
    painter.setPen(ToQColor(textColour));
    int align = 0;
    const QRect area = TextRect(&align);
    painter.drawText(area, align, label);
}

// Returns the owner's answer, which mousePressEvent compares. The header lives on the stack, so a
// receiver must not keep its address.
LRESULT CImgButton::NotifyOwner(UINT code) {
    NMHDR info{WindowHandle(this), static_cast<uintptr_t>(GetDlgCtrlID(this)), code};
    return SendMessage(WindowHandle(GetWindowOwner(this)), WM_NOTIFY, info.idFrom, reinterpret_cast<LPARAM>(&info));
}

void CImgButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (NotifyOwner(IBN_PRESSED) == IBN_TRACK_RELEASE) {
        // The owner tracks press and release itself: no push, no click. The
        // widget keeps the mouse until the release.
        m_captured = 1;
        return;
    }
    // Forwarding comes on top of the click: the base class still handles the press after the
    // parent has had it.
    if (m_forwardPresses && parentWidget()) {
        const QPoint at = event->position().toPoint();
        SendMessage(WindowHandle(parentWidget()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x(), at.y()));
    }
    QAbstractButton::mousePressEvent(event);
}

void CImgButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_captured) {
        // Cleared before the notice, so IsTrackingRelease already answers false while the owner
        // handles it.
        m_captured = 0;
        NotifyOwner(IBN_RELEASED);
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CImgButton::enterEvent(QEnterEvent* event) {
    // Painting picks the picture and text colour from m_hot, so a change needs a repaint.
    m_hot = 1;
    update();
    QAbstractButton::enterEvent(event);
}

void CImgButton::leaveEvent(QEvent* event) {
    m_hot = 0;
    update();
    QAbstractButton::leaveEvent(event);
}

LRESULT CImgButton::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_NEEDTEXTW) {
            return OnNeedText(reinterpret_cast<NMTTDISPINFOW*>(lParam));
        }
    }
    return 0;
}

// The parent may supply the tip; otherwise the button's own tip text, cut to
// what the 80-character buffer holds.
LRESULT CImgButton::OnNeedText(NMTTDISPINFOW* info) {
    info->hdr.hwndFrom = WindowHandle(this);
    info->hdr.idFrom = static_cast<uintptr_t>(GetDlgCtrlID(this));
    // Pointing at the emptied buffer lets both ways of answering show afterwards: text written
    // into szText, or lpszText turned to a string of the parent's own.
    info->lpszText = info->szText;
    std::wmemset(info->szText, L'\0', 80);
    SendMessage(WindowHandle(parentWidget()), WM_NOTIFY, info->hdr.idFrom, reinterpret_cast<LPARAM>(info));
    const bool filled =
        info->lpszText != info->szText ? (info->lpszText && info->lpszText[0]) : info->szText[0] != L'\0';
    if (filled) {
        return TRUE;
    }
    if (m_tipText.empty()) {
        return FALSE;
    }
    // The parent may have turned this pointer to null or to an empty string.
    info->lpszText = info->szText;
    // A tip of 100 characters is cut to 79, leaving the last place for the terminator.
    const size_t count = std::min<size_t>(m_tipText.size(), 79);
    std::wmemcpy(info->szText, m_tipText.data(), count);
    info->szText[count] = L'\0';
    return TRUE;
}
