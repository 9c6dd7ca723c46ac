/*
 * Lets the operator drag one box, the time or the text, over a live picture and hands its top left
 * corner to the image page. OnInitDialog builds the editor and queues PlaceBox and then
 * StartPreview for the next turn of the event loop. OnOK, OnCancel and the destructor each go
 * through EndPreview, which uses m_previewStarted to stop a started picture once. The kind given
 * at construction selects the time or text fields throughout, and the copied OSD record is only
 * read.
 */
#include "plugins/rtvideo/pages/COSDRectDlg.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTimer>

#include "common/StringUtil.h"
#include "controls/CAlphaWndCluster.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/models/OsdBoxGeometry.h"
#include "plugins/rtvideo/pages/CVideoParamPage.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

namespace {

constexpr int kOsdClientWidth = 580;
constexpr int kOsdClientHeight = 400;
constexpr int kOsdButtonStrip = 40;

}  // namespace

COSDRectDlg::COSDRectDlg(IVideoSheetContext& context, const ZPlayChannelInfo& channel, int kind,
                         const OSDParameter& box, CVideoParamPage* page)
    : CZPublicDlg(kTemplateId, page), m_context(context), m_channel(channel), m_kind(kind), m_box(box), m_page(page) {
    // Size and texts before the base places its buttons in the bottom right corner.
    SetClientSize(kOsdClientWidth, kOsdClientHeight);
    IZLanguage* language = m_context.Language();
    if (language)
        SetButtonTexts(QString::fromStdWString(language->GetText(L"public", L"p_OK")),
                       QString::fromStdWString(language->GetText(L"public", L"p_cancel")));
}

// Covers a dialog destroyed without OK or Cancel. After either of those the flag is already false,
// so the second EndPreview stops nothing and only clears the areas again. The editor must still
// exist here, as it does until the members are destroyed.
COSDRectDlg::~COSDRectDlg() { EndPreview(); }

bool COSDRectDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    IZLanguage* language = m_context.Language();
    const QString caption = QString::fromStdWString(
        language ? language->GetText(L"realtime", m_kind == 0 ? L"timetip" : L"texttip") : std::wstring());
    SetCaptionText(caption);
    OkButton().setAccessibleName(OkButton().text());
    CancelButton().setAccessibleName(CancelButton().text());
    const QRect client = GetClientArea();
    m_editor = std::make_unique<CAlphaWndCluster>(FALSE, this);
    // The strip left free at the bottom holds the dialog's buttons: a client area 400 high gives
    // an editor 360 high.
    m_editor->setGeometry(client.left(), client.top(), client.width(), client.height() - kOsdButtonStrip);
    m_editor->show();
    // The box and then the preview once the dialog is on the screen: the
    // preview's CMS wait keeps the dialog painting around it.
    QTimer::singleShot(0, this, [this] {
        PlaceBox();
        StartPreview();
    });
    return true;
}

void COSDRectDlg::PlaceBox() {
    if (!m_editor || !isVisible()) return;  // closed before it was shown
    CWaitCursor wait;
    // The reference size is set before the areas because the rectangle below is in the device's
    // OSD frame, not in window pixels.
    const OsdFrame frame = OsdReferenceFrame(m_box.maxWidth, m_box.maxHeight);
    m_editor->SetReferenceSize(frame.width, frame.height);
    m_editor->EnableDoubleClick(false);
    // The current time only stands in as sample text to measure and draw; its value is not stored.
    // For the text box the device's own text is used, and when that is empty the box is placed
    // without a caption.
    const QString boxText =
        m_kind == 0
            ? QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")
            : QString::fromStdWString(AnsiToWide(TextFromField(m_box.textDisplayData, sizeof m_box.textDisplayData)));
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const SIZE extent{metrics.horizontalAdvance(boxText), metrics.height()};
    const int x = m_kind == 0 ? m_box.timeDisplayX : m_box.textDisplayX;
    const int y = m_kind == 0 ? m_box.timeDisplayY : m_box.textDisplayY;
    const SIZE size = OsdBoxSize(boxText.isEmpty(), m_kind == 0 ? m_box.timeDisplayW : m_box.textDisplayW,
                                 m_kind == 0 ? m_box.timeDisplayH : m_box.textDisplayH, extent);
    const RECT rect = OsdBoxRect(x, y, size);
    m_editor->SetAreas(&rect, 1);
    if (!boxText.isEmpty())
        m_editor->SetAreaText(boxText.toStdWString(),
                              static_cast<COLORREF>(m_kind == 0 ? m_box.timeDisplayColor : m_box.textDisplayColor),
                              TRUE, 1);
}

void COSDRectDlg::StartPreview() {
    if (!m_editor || !isVisible() || m_context.CheckRight(kRightLiveView) == 0) return;
    // Set before the call because PlayPreview may wait while the window still handles events. If
    // the dialog is ended during that wait, EndPreview already knows there is a picture to stop.
    m_previewStarted = true;
    m_context.PlayPreview(m_editor.get(), &m_channel);
}

// The box is read before EndPreview, which clears the editor's areas; in the other order there
// would be no position to hand over. The page gets only left and top, so the size of the box is
// not passed on.
void COSDRectDlg::OnOK() {
    RECT box{};
    // A box that could not be made leaves the page's position as it was.
    if (m_editor && m_editor->GetAreas(&box, 1) == 1 && m_page) m_page->SetOsdPosition(m_kind, box.left, box.top);
    EndPreview();
    CZPublicDlg::OnOK();
}

void COSDRectDlg::OnCancel() {
    EndPreview();
    CZPublicDlg::OnCancel();
}

// Sends the two button commands to the overrides above, so the preview ends before the base closes
// the dialog.
LRESULT COSDRectDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_PUBLIC_OK) {
        OnOK();
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_PUBLIC_CANCEL) {
        OnCancel();
        return 0;
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

void COSDRectDlg::EndPreview() {
    if (!m_editor) return;
    if (m_previewStarted) m_context.StopPreview(m_editor.get());
    m_previewStarted = false;
    m_editor->ClearAreas();
}
