/*
 * Gathers the caller's texts, type word and check box mode through three setters and turns them
 * into controls only when the box is first shown, so the setters must be called before that. The
 * constructor makes the controls hidden children; OnInitDialog sizes the box to its picture and
 * places those the stored values ask for. Clicks come back as WM_COMMAND to WindowProc and Return
 * through the key preview; both lead to OnFirstButton or OnCancel, which end the dialog with its
 * result code.
 */
#include "controls/CZCustomMessageBox.h"

#include "controls/ControlPlacement.h"
#include "controls/PublicTexts.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "platform/ui/SkinnedWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kCaptionBand = 22;
// The template's size (316 x 183 dialog units), kept when the picture is missing.
constexpr int kTemplateWidth = 474;
constexpr int kTemplateHeight = 297;
// The check box's place: from x 30, at least 150 wide, wider for a longer label
// as far as this margin from the right edge.
constexpr int kCheckLeft = 30;
constexpr int kCheckMinWidth = 150;
constexpr int kCheckRightMargin = 30;
constexpr int kCheckLabelOffset = 14;  // the box and the gap before the label

// A button's text: the caller's, else the language's, else the built-in one.
QString ButtonText(const QString& given, const wchar_t* key, const wchar_t* builtIn) {
    return given.isEmpty() ? QString::fromStdWString(PublicText(key, builtIn)) : given;
}
}  // namespace

CZCustomMessageBox::CZCustomMessageBox(int templateId, QWidget* parent)
    : CZDialog(templateId, parent), m_closeButton(12), m_firstButton(12), m_secondButton(12), m_textFont(SkinFont(12)) {
    LoadSkinImage("history\\cu_message_box.png", m_background);
    MakeFrameless(this);
    setAttribute(Qt::WA_TranslucentBackground, false);
    // An explicit hide keeps CZDialog from showing the control after OnInitDialog, so one that is
    // not placed, such as the second button of a one-button box, stays out of sight. As members
    // they are destroyed before the QWidget base and so have left its child list when it deletes
    // its children.
    for (QWidget* child : std::initializer_list<QWidget*>{&m_closeButton, &m_firstButton, &m_secondButton, &m_checkBox,
                                                          &m_iconControl, &m_messageControl}) {
        child->setParent(this);
        child->hide();
    }
    SetKeyPreview(this, [this](QKeyEvent* key) {
        // Taken here so that QDialog does not turn Escape into reject, which CZDialog maps to
        // OnCancel.
        if (key->key() == Qt::Key_Escape) {
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PressDefaultButton();
            return true;
        }
        return false;
    });
}

LRESULT CZCustomMessageBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_MSGBOX_FIRST:
            OnFirstButton();
            return 0;
        case IDC_MSGBOX_SECOND:
        case IDC_MSGBOX_CLOSE:
            OnCancel();
            return 0;
        default:
            break;
        }
    }
    return CZDialog::WindowProc(msg, wParam, lParam);
}

void CZCustomMessageBox::SetButtonTexts(const QString& firstText, const QString& secondText) {
    m_firstText = firstText;
    m_secondText = secondText;
}

void CZCustomMessageBox::SetMessage(const QString& message, const QString& caption, int type) {
    m_message = message;
    m_caption = caption;
    m_type = type;
}

void CZCustomMessageBox::SetCheckBox(const QString& text, int mode) {
    m_checkText = text;
    m_checkMode = mode;
}

// A tick changes the result only on this button; the second and the close button give IDCANCEL
// either way.
void CZCustomMessageBox::OnFirstButton() {
    if (HasCheckBox() && m_checkBox.GetCheck() == 1) {
        EndDialog(IDCHECKED);
    } else {
        OnOK();
    }
}

// Goes by m_defaultButton and not by the focus: in a two-button box Return cancels, even after the
// focus has moved to the first button. Before OnInitDialog there is no default and nothing
// happens.
void CZCustomMessageBox::PressDefaultButton() {
    if (m_defaultButton == &m_secondButton) {
        OnCancel();
    } else if (m_defaultButton == &m_firstButton) {
        OnFirstButton();
    }
}

bool CZCustomMessageBox::OnInitDialog() {
    CZDialog::OnInitDialog();
    const int w = m_background.isNull() ? kTemplateWidth : m_background.width();
    const int h = m_background.isNull() ? kTemplateHeight : m_background.height();
    setFixedSize(w, h);
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                                      : (screen() ? screen()->availableGeometry() : QRect(0, 0, w, h));
    // Over a parent at (100, 100) of 1000 x 800 the centre is (599, 499), so a 474 x 297 box goes
    // to (362, 351).
    move(area.center() - QPoint(w / 2, h / 2));

    m_closeButton.SetImages("realtime\\cu_title_close.jpg", "realtime\\cu_sel_title_close.jpg", 0, 0, true);
    m_closeButton.setAccessibleName(QString::fromStdWString(PublicText(L"p_close", L"Close")));
    CreateControl(&m_closeButton, this,
                  QRect(w - m_closeButton.width() - 10, 3, m_closeButton.width(), m_closeButton.height()),
                  IDC_MSGBOX_CLOSE);

    // Only bit 0 counts: types 1 and 3 give two buttons, types 0 and 4 give one.
    const bool twoButtons = (m_type & MB_OKCANCEL) != 0;
    if (twoButtons) {
        m_secondButton.setText(ButtonText(m_secondText, L"p_cancel", L"CANCEL"));
        m_secondButton.SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg", 0, 0, true);
        const QSize size = m_secondButton.size();
        const QPoint at = HasCheckBox() ? QPoint(w - size.width() - 30, h - 15 - size.height())
                                        : QPoint(w / 2 + 10, h - 30 - size.height());
        CreateControl(&m_secondButton, this, QRect(at, size), IDC_MSGBOX_SECOND);
        m_defaultButton = &m_secondButton;
    }

    m_firstButton.setText(ButtonText(m_firstText, L"p_OK", L"OK"));
    m_firstButton.SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg", 0, 0, true);
    const QSize firstSize = m_firstButton.size();
    QPoint firstAt;
    if (twoButtons) {
        const int gap = HasCheckBox() ? 10 : 30;
        // The first button is placed from the second, which must therefore be in place already.
        // With 80-pixel buttons in a 474-pixel box they start at 137 and 247 without a check box,
        // and at 274 and 364 with one.
        firstAt = QPoint(m_secondButton.x() - gap - firstSize.width(), m_secondButton.y());
    } else {
        firstAt = QPoint(w / 2 + 15, h - 30 - firstSize.height());
        m_defaultButton = &m_firstButton;
    }
    CreateControl(&m_firstButton, this, QRect(firstAt, firstSize), IDC_MSGBOX_FIRST);

    if (HasCheckBox()) {
        m_checkBox.setFont(m_textFont);
        m_checkBox.setText(m_checkText);
        m_checkBox.SetCheck(m_checkMode == 1 ? 1 : 0);
        const int labelWidth = QFontMetrics(m_textFont).horizontalAdvance(m_checkText);
        const int room = w - kCheckLeft - kCheckRightMargin;
        // The minimum is applied last and wins over the room. In a 474-pixel box the room is 414:
        // a 100-pixel label gives 116, raised to 150; one of 300 gives 316; one of 500 gives 516,
        // cut to 414.
        const int width = std::max(kCheckMinWidth, std::min(kCheckLabelOffset + labelWidth + 2, room));
        CreateControl(&m_checkBox, this, QRect(kCheckLeft, m_firstButton.y() - 15 - 16, width, 16), IDC_MSGBOX_CHECK);
    }

    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    m_icon = Icon::Asterisk;
    // Other icon values, and none at all, keep the information picture set above; a question
    // shares the exclamation's. Type 0x31 gives 0x30 here and so the warning picture.
    const int iconField = m_type & 0xF0;
    if (iconField == MB_ICONHAND) {
        icon = QStyle::SP_MessageBoxCritical;
        m_icon = Icon::Hand;
    } else if (iconField == MB_ICONQUESTION || iconField == MB_ICONEXCLAMATION) {
        icon = QStyle::SP_MessageBoxWarning;
        m_icon = Icon::Exclamation;
    }
    m_iconControl.setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    m_iconControl.setAlignment(Qt::AlignCenter);
    CreateControl(&m_iconControl, this, QRect(30, 50, 32, 32), IDC_MSGBOX_ICON);

    if (!m_message.isEmpty()) {
        m_messageControl.setFont(m_textFont);
        m_messageControl.setWordWrap(true);
        m_messageControl.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_messageControl.SetWindowText(m_message);
        // QRect's two-point form includes both corners, hence the - 1: the text gets 389 x 50
        // pixels in a 474-pixel box.
        CreateControl(&m_messageControl, this, QRect(QPoint(70, 55), QPoint(w - 15 - 1, 55 + 50 - 1)), IDC_MSGBOX_TEXT);
    }

    if (!m_caption.isEmpty()) {
        setWindowTitle(m_caption);
    }

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, w, h), 5, 3);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    if (m_defaultButton) {
        m_defaultButton->setFocus();
    }
    return false;
}

void CZCustomMessageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), ToQColor(Palette::kWindowFace));
    } else {
        painter.drawImage(0, 0, m_background);
    }
    painter.setFont(m_textFont);
    painter.setPen(ToQColor(Palette::kMessageCaptionText));
    painter.drawText(QRect(10, 0, width() - 10, kCaptionBand), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     windowTitle());
}

void CZCustomMessageBox::mousePressEvent(QMouseEvent* event) {
    // Only a left press in the band where paintEvent draws the caption starts a move; other
    // presses go to the base.
    if (event->button() == Qt::LeftButton && event->position().y() < kCaptionBand) {
        ArmWindowMove(this, event->globalPosition().toPoint());
        return;
    }
    CZDialog::mousePressEvent(event);
}
