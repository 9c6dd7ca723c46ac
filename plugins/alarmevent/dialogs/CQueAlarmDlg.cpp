/*
 * Lays out the alarm query form and turns its choice into an AlarmQuery for the receiver. A click
 * on the button runs OnQuery, which collects the widgets' values through Choice and lets
 * BuildAlarmQuery check them; the result goes either to m_onQuery or, as a text, to m_message. The
 * form itself judges nothing, so a new rule for the choice belongs in BuildAlarmQuery. It opens
 * with the whole current day and every box checked.
 */
#include "plugins/alarmevent/dialogs/CQueAlarmDlg.h"

#include <QDateEdit>
#include <QPainter>
#include <QTimeEdit>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "controls/PickedFields.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/TextTemplate.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"

// The widgets get the form as their parent, so Qt deletes them with it. All texts are read once
// here; a form already built does not follow a later change of language.
CQueAlarmDlg::CQueAlarmDlg(AlarmMessageSink message, std::function<void(const AlarmQuery&)> onQuery, QWidget* parent)
    : QWidget(parent),
      m_language(ZevoCreateLanguage()),
      m_message(std::move(message)),
      m_onQuery(std::move(onQuery)),
      m_beginDate(new QDateEdit(this)),
      m_beginTime(new QTimeEdit(this)),
      m_endDate(new QDateEdit(this)),
      m_endTime(new QTimeEdit(this)),
      m_query(new CImgButton(12, this)) {
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_leftEdge);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_rightEdge);
    const struct {
        int id;
        const char* key;
        QRect place;
    } labels[] = {{2004, "begtime", QRect(14, 27, 50, 20)},
                  {2005, "endtime", QRect(14, 57, 50, 20)},
                  {2029, "alarmtype", QRect(14, 96, 200, 20)},
                  {2030, "alarmstate", QRect(14, 216, 200, 20)}};
    for (const auto& label : labels) {
        auto* text = new CZTransStatic(this);
        CreateControl(text, this, label.place, label.id);
        text->SetWindowText(QString::fromStdWString(Text("alarm", label.key)));
    }
    // Read once for both dates, so that begin and end get the same day even if midnight passes
    // during construction.
    const QDate today = QDate::currentDate();
    // A date and its time share one visible label, so each picker gets an accessible name of its
    // own.
    const auto picker = [this](QDateTimeEdit* edit, int id, const QRect& place, const char* key) {
        CreateControl(edit, this, place, id);
        edit->setAccessibleName(QString::fromStdWString(Text("alarm", key)));
    };
    // The dates start past their labels (64): the Chinese labels need all of their 50 pixels.
    picker(m_beginDate, kBeginDateId, QRect(66, 25, 96, 24), "begdate");
    picker(m_beginTime, kBeginTimeId, QRect(165, 25, 78, 24), "begtime");
    picker(m_endDate, kEndDateId, QRect(66, 55, 96, 24), "enddate");
    picker(m_endTime, kEndTimeId, QRect(165, 55, 78, 24), "endtime");
    for (QDateEdit* date : {m_beginDate, m_endDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // The range is wider than what a query may use: a begin year outside 1970 to 3000 can be
        // picked here and is then refused by BuildAlarmQuery with a message.
        date->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        date->setDate(today);
        date->setAlignment(Qt::AlignRight);
    }
    for (QTimeEdit* time : {m_beginTime, m_endTime}) time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_beginTime->setTime(QTime(0, 0, 0));
    // With both dates on the same day the default span is 86399 seconds, so begin lies before end
    // as BuildAlarmQuery demands.
    m_endTime->setTime(QTime(23, 59, 59));

    // The order of the rows matters, not their ids: the first four become m_types[0] to m_types[3]
    // and the last two m_states[0] and m_states[1], so row 4, "untreated", lands in m_states[0].
    // Choice reads the boxes by these positions.
    const struct {
        int id;
        const char* key;
        QRect place;
    } boxes[] = {{2009, "md", QRect(14, 118, 220, 20)},        {2007, "lost", QRect(14, 141, 220, 20)},
                 {2010, "hide", QRect(14, 164, 220, 20)},      {2008, "io", QRect(14, 187, 220, 20)},
                 {2012, "untreated", QRect(14, 238, 220, 20)}, {2011, "treated", QRect(14, 261, 220, 20)}};
    for (int i = 0; i < 6; ++i) {
        auto* box = new CZCheckBox(this);
        CreateControl(box, this, boxes[i].place, boxes[i].id);
        box->setText(QString::fromStdWString(Text("alarm", boxes[i].key)));
        box->setAccessibleName(box->text());
        // All boxes on give the type mask 1 + 2 + 4 + 8 = 15 and the state mask 1 + 2 = 3 in
        // BuildAlarmQuery.
        box->SetCheck(1);
        if (i < 4)
            m_types[i] = box;
        else
            m_states[i - 4] = box;
    }
    CreateControl(m_query, this, QRect(88, 298, 74, 26), kQueryId);
    m_query->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    m_query->setText(QString::fromStdWString(Text("history", "query")));
    m_query->setAccessibleName(m_query->text());
    // With the form as context object, the connection ends when the form is destroyed.
    QObject::connect(m_query, &QAbstractButton::clicked, this, [this] { OnQuery(); });
}

// Empty without a language object; the form then works with blank texts.
std::wstring CQueAlarmDlg::Text(const char* section, const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

// The values are matched to AlarmQueryChoice's fields by position. Swapping two of the flags would
// still compile but would ask for the wrong alarms.
AlarmQueryChoice CQueAlarmDlg::Choice() const {
    const auto checked = [](const CZCheckBox* box) { return box->GetCheck() != 0; };
    return AlarmQueryChoice{PickedFields(m_beginDate->date(), m_beginTime->time()),
                            PickedFields(m_endDate->date(), m_endTime->time()),
                            checked(m_types[0]),
                            checked(m_types[1]),
                            checked(m_types[2]),
                            checked(m_types[3]),
                            checked(m_states[0]),
                            checked(m_states[1])};
}

bool CQueAlarmDlg::OnQuery() {
    const AlarmQueryResult result = BuildAlarmQuery(Choice());
    if (!result.ok) {
        // The number fills the placeholder in the refusal's text, such as the 7 of
        // msg_timeinterval; refusals without a number pass 0.
        if (m_message)
            m_message(FillTemplate(Text("alarm", result.errorKey), {}, {result.errorNumber}), MB_ICONASTERISK);
        return false;
    }
    if (m_onQuery) m_onQuery(result.query);
    return true;
}

// The background goes first because the edge images are drawn over it. The right edge is placed
// from the current width, so it follows a resize.
void CQueAlarmDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kWindowFace));
    TileDown(painter, m_leftEdge, 0, 0, height());
    TileDown(painter, m_rightEdge, width() - m_rightEdge.width(), 0, height());
}
