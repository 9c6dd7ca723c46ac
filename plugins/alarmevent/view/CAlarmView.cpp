/*
 * Builds the alarm tab from a list and a query form and connects them: a query from the form goes
 * to the list, which sends its requests through the configuration object held here. SetSession
 * attaches that object to the command channel and gives the list its rights and user. Alarms from
 * the ticker take another way: ReceiveAlarm gathers them call by call and passes them to the list
 * together when the hand-over ends. Messages from both children come back to ShowMessageBox.
 */
#include "plugins/alarmevent/view/CAlarmView.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "common/StringUtil.h"
#include "controls/CMessageBoxDlg.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "device/ZevoDevice.h"
#include "palette/AlarmViewPalette.h"
#include "platform/ui/UiLook.h"
#include "plugins/alarmevent/dialogs/CAlarmInfoDlg.h"
#include "plugins/alarmevent/dialogs/CQueAlarmDlg.h"

CAlarmView::CAlarmView(QWidget* parent)
    : QWidget(parent), m_language(ZevoCreateLanguage()), m_config(CreateDevConfig()) {
    setObjectName(QStringLiteral("ZevoAlarmEvent"));
    LoadSkinImage("realtime\\cu_bottom_bar.jpg", m_bottomBar);
    const AlarmMessageSink message = [this](const std::wstring& text, UINT flags) {
        ShowMessageBox(this, text, flags);
    };
    // The list comes first because the form's callback uses it. Both children belong to this
    // window through their Qt parent, so they are not deleted by hand.
    m_list = new CAlarmInfoDlg(m_config.get(), message, this);
    m_queryForm = new CQueAlarmDlg(
        message, [this](const AlarmQuery& query) { m_list->NewQuery(query); }, this);
    setAccessibleName(QString::fromStdWString(Text("alarm", "rttable")));
    m_list->show();
    m_queryForm->show();
}

CAlarmView::~CAlarmView() = default;

std::wstring CAlarmView::Text(const char* section, const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

void CAlarmView::SetSession(IZevoCommand* command, const std::string& sessionId, const std::string& rights,
                            const std::string& user) {
    m_list->SetSession(rights, user);
    if (m_config) m_config->Attach(command, "", "", sessionId.c_str());
}

int CAlarmView::ReceiveAlarm(int type, const void* data, int length, int flag) {
    if (type != 0) return 0;
    if (data == nullptr) {
        if (flag == 0) {
            // A new start drops the records of a hand-over that was never finished.
            m_handedOver.clear();
            m_inHandOver = true;
        } else if (flag == -1 && m_inHandOver) {
            // Reached only after a start, so a stray end leaves the page shown as it is, though
            // the call still returns 1.
            m_list->HandOver(m_handedOver);
            m_handedOver.clear();
            m_inHandOver = false;
        }
        return 1;
    }
    if (length < static_cast<int>(sizeof(AlarmRecord))) return 0;
    AlarmRecord record;
    // Copied bytewise because the caller's buffer need not be aligned for the record; bytes beyond
    // its size are ignored.
    std::memcpy(&record, data, sizeof record);
    m_handedOver.push_back(record);
    return 1;
}

void CAlarmView::Shutdown() {
    m_handedOver.clear();
    m_inHandOver = false;
}

int CAlarmView::ShowMessageBox(QWidget* parent, const std::wstring& text, UINT flags) {
    // With a hook set no box is built, and the hook's result is the answer.
    if (m_messageHook) return m_messageHook(text, flags);
    CWatchedWindow<CMessageBoxDlg> box(parent ? parent : this);
    box->SetButtonTexts(QString::fromStdWString(Text("public", "p_OK")),
                        QString::fromStdWString(Text("public", "p_cancel")));
    box->SetMessage(QString::fromStdWString(text), QString::fromStdWString(Text("public", "p_prompt")),
                    static_cast<int>(flags));
    return box->DoModal();
}

void CAlarmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cx = width();
    const int h = height() - (m_bottomBar.height() + kTopBand);
    // At a width of 1000 the list gets 750 and the form starts at x = 750. Below 250 the
    // difference would be negative, so the list's width stops at 0.
    m_list->setGeometry(0, kTopBand, std::max(0, cx - kQueryWidth), std::max(0, h));
    m_queryForm->setGeometry(cx - kQueryWidth, kTopBand, kQueryWidth, std::max(0, h));
}

void CAlarmView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(AlarmViewPalette::kFace));
    PaintTabViewFrame(painter, size(), m_bottomBar, ToQColor(AlarmViewPalette::kTopBand), kTopBand, 0);
}
