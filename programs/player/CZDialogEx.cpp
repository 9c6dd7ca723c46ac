/*
 * Extends the skinned dialog with an OK and a Cancel button, a coloured strip over the client
 * background and a client size that only grows. The constructor makes the buttons, OnInitDialog
 * places and shows them, and WindowProc turns their WM_COMMAND ids into OnOK and OnCancel. The
 * colour and strip setters only store values and ask for a repaint; paintEvent draws the strip
 * later, after the base has painted.
 */
#include "player/CZDialogEx.h"

#include <algorithm>

#include "controls/CImgButton.h"
#include "controls/PublicTexts.h"
#include "palette/PlayerPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/UiLook.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

// The dialog's template number, kept so a dialog can find its controls by id.
constexpr int kPlayerTemplate = 2000;
constexpr int kCloseTop = 2;

CZDialogEx::CZDialogEx(QWidget* parent)
    : CZSkinDialog(kPlayerTemplate, parent, kCloseTop, DragBy::TitleBar), m_stripColour(Palette::kPlayerControlStrip) {
    m_faceColour = Palette::kPlayerFace;
    m_captionColour = Palette::kPlayerCaptionText;
    // Return would end the dialog behind its owner's back; Escape still cancels.
    SetKeyPreview(this, [](QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; });
    // The text pointer has to last only for the call, since MakeButton copies it into a QString.
    m_ok = MakeButton(kOkButton, PublicText(L"p_OK", L"确定").c_str());
    m_cancel = MakeButton(kCancelButton, PublicText(L"p_cancel", L"取消").c_str());
}

CImgButton* CZDialogEx::MakeButton(int id, const wchar_t* text) {
    auto* button = new CImgButton(12, this);
    SetDlgCtrlID(button, id);
    button->SetSharedImages(&m_skin.button, &m_skin.buttonSelected);
    button->setText(QString::fromStdWString(text));
    button->setAccessibleName(button->text());
    return button;
}

bool CZDialogEx::OnInitDialog() {
    CZSkinDialog::OnInitDialog();
    PlaceButtons();
    m_ok->show();
    m_cancel->show();
    return true;
}

void CZDialogEx::PlaceButtons() {
    // QRect's right() and bottom() are the last pixels inside, so 1 is added to reach the edge.
    // With a client 400 wide from x = 0 and buttons 60 wide, Cancel starts at 399 + 1 - 11 - 60 =
    // 329 and OK at 329 - 20 - 60 = 249.
    const QRect client = GetClientArea();
    const int bottom = client.bottom() + 1 - kButtonMargin;
    const int cancelLeft = client.right() + 1 - kButtonMargin - m_cancel->width();
    m_cancel->move(cancelLeft, bottom - m_cancel->height());
    m_ok->move(cancelLeft - kButtonGap - m_ok->width(), bottom - m_ok->height());
}

LRESULT CZDialogEx::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == kOkButton) {
        OnOK();
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kCancelButton) {
        OnCancel();
        return 0;
    }
    return CZSkinDialog::WindowProc(msg, wParam, lParam);
}

void CZDialogEx::SetBackgroundColor(COLORREF colour) {
    m_faceColour = colour;
    update();
}

void CZDialogEx::SetStrip(bool on, const QRect& strip, COLORREF colour) {
    m_stripOn = on;
    m_strip = strip;
    m_stripColour = colour;
    update();
}

void CZDialogEx::SetCaption(const std::wstring& caption) { SetCaptionText(QString::fromStdWString(caption)); }

void CZDialogEx::paintEvent(QPaintEvent* event) {
    CZSkinDialog::paintEvent(event);
    if (!m_stripOn) return;
    QPainter painter(this);
    const QRect client = GetClientArea();
    // Shifted from client to dialog coordinates, then cut to the client area so that it stays off
    // the frame.
    painter.fillRect(m_strip.translated(client.topLeft()).intersected(client), ToQColor(m_stripColour));
}

void CZDialogEx::resizeEvent(QResizeEvent* event) {
    CZSkinDialog::resizeEvent(event);
    // Full screen is a passing size: neither kept as the largest nor held to it.
    if (isFullScreen() || isMaximized()) return;
    const QSize client = GetClientArea().size();
    // Width and height grow separately: after 684x483, a resize to 700x400 makes the largest
    // 700x483, and the window is set back to that. The resize this causes finds nothing smaller
    // and stops there.
    m_largestClient = m_largestClient.expandedTo(client);
    if (client.width() < m_largestClient.width() || client.height() < m_largestClient.height())
        SetClientSize(m_largestClient.width(), m_largestClient.height());
}

void CZDialogEx::contextMenuEvent(QContextMenuEvent* event) {
    // The frame has no system menu.
    event->accept();
}
