/*
 * Shows the stream kind, play key and channel name of one pop-up in a fixed-size dialog with a
 * centred OK button. The two strings are stored first and reach the controls through ShowTexts,
 * either from OnInitDialog when the window is set up or from UpdateDetailTexts when it is already
 * open. The stream kind is not passed in: it is read out of the play key each time the texts are
 * shown. Closing hides the window and leaves its deletion to the event loop.
 */
#include "plugins/emap/dialogs/CPlayDetailDlg.h"

#include "controls/ControlPlacement.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"

namespace {

// Template places in dialog units, in pixels of the dialog font.
QRect Place(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// Without a language object the texts come out empty, so the dialog still builds.
QString DetailText(IZLanguage* language, const char* section, const char* key) {
    return language ? QString::fromStdString(language->GetTextA(section, key)) : QString();
}

}  // namespace

CPlayDetailDlg::CPlayDetailDlg(QWidget* parent) : CZPublicDlg(kTemplateId, parent), m_language(ZevoCreateLanguage()) {
    resize(209 * 3 / 2, 106 * 13 / 8);
    SetButtonTexts(DetailText(m_language, "public", "p_OK"), DetailText(m_language, "public", "p_cancel"));
    const struct {
        CZTransStatic* text;
        QRect place;
        Qt::Alignment align;
        int id;
    } kTexts[] = {{&m_kindLabel, Place(17, 17, 60, 8), Qt::AlignRight, 2004},
                  {&m_kind, Place(81, 17, 110, 8), Qt::AlignLeft, 2005},
                  {&m_keyLabel, Place(17, 35, 60, 8), Qt::AlignRight, 2002},
                  {&m_key, Place(81, 35, 110, 8), Qt::AlignLeft, 2003},
                  {&m_nameLabel, Place(17, 53, 60, 8), Qt::AlignRight, 2000},
                  {&m_name, Place(81, 53, 110, 8), Qt::AlignLeft, 2001}};
    // The values reach to the right border: a play key is wider in our font than the template's column.
    const int valueRight = width() - Skin().FrameMargins().right() - 4;
    // Labels keep their template width and right alignment; a value has just its right edge moved,
    // so its left edge stays lined up at 81 * 3 / 2 = 121 pixels.
    for (const auto& each : kTexts) {
        QRect place = each.place;
        if (each.align == Qt::AlignLeft) place.setRight(valueRight);
        each.text->setAlignment(each.align | Qt::AlignVCenter);
        CreateControl(each.text, this, place, each.id);
    }
}

// Gives back the language object the constructor obtained.
CPlayDetailDlg::~CPlayDetailDlg() {
    if (m_language) m_language->Release();
}

// Stores the strings without touching the controls; OnInitDialog shows them later.
void CPlayDetailDlg::SetDetailTexts(const QString& keyText, const QString& channelName) {
    m_keyText = keyText;
    m_channelName = channelName;
}

void CPlayDetailDlg::UpdateDetailTexts(const QString& keyText, const QString& channelName) {
    SetDetailTexts(keyText, channelName);
    ShowTexts();
}

// The kind is the digit at index 20, so the key needs at least 21 characters. A '1' there gives
// the first sub-stream's text; a shorter key, a non-digit or a digit without a case, such as 5,
// gives an empty text.
QString CPlayDetailDlg::KindName(const QString& keyText) const {
    if (keyText.size() <= 20 || !keyText[20].isDigit()) return QString();
    switch (keyText[20].digitValue()) {
    case 0:
        return DetailText(m_language, "realtime", "stream_main");
    case 1:
        return DetailText(m_language, "realtime", "stream_subfirst");
    case 2:
        return DetailText(m_language, "realtime", "stream_subsecond");
    case 3:
        return DetailText(m_language, "realtime", "stream_subthird");
    case 8:
        return DetailText(m_language, "realtime", "stream_adaptive");
    default:
        return QString();
    }
}

void CPlayDetailDlg::ShowTexts() {
    m_key.SetWindowText(m_keyText);
    m_name.SetWindowText(m_channelName);
    m_kind.SetWindowText(KindName(m_keyText));
}

bool CPlayDetailDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    CancelButton().hide();
    CImgButton& ok = OkButton();
    const QRect client = GetClientArea();
    // Centres OK now that Cancel is hidden: a client width of 300 and a button of 80 put it 110
    // pixels from the client's left edge.
    ok.move(client.left() + (client.width() - ok.width()) / 2, ok.y());
    const QString caption = DetailText(m_language, "realtime", "play_detail");
    SetCaptionText(caption);
    setAccessibleName(caption);
    m_kindLabel.SetWindowText(DetailText(m_language, "realtime", "codec_type"));
    m_keyLabel.SetWindowText(DetailText(m_language, "public", "p_guid"));
    m_nameLabel.SetWindowText(DetailText(m_language, "realtime", "channel_name"));
    ShowTexts();
    return true;
}

LRESULT CPlayDetailDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_PUBLIC_OK) {
        OnOK();
        return 0;
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

// OK closes the window; the next "detail" opens a new one.
void CPlayDetailDlg::OnOK() { OnCancel(); }

// deleteLater waits for the event loop, so the handler that led here can still return through this
// object.
void CPlayDetailDlg::OnCancel() {
    hide();
    deleteLater();
}
