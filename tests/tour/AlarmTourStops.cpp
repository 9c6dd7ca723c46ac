// The alarm windows: the ticker with an alarm scrolling, the alarm tab it
// opens (list and query form), a full page of the log that a search finds,
// the handling dialog of a listed alarm and the message of a search over too
// long a span.
#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QImage>
#include <QTreeWidget>

#include <cstdio>

#include "client/frame/CMainFrame.h"
#include "client/host/CChildView.h"
#include "client/models/TableCatalog.h"
#include "device/config/AlarmRecord.h"
#include "tests/tour/TourRows.h"

using namespace tour;

namespace {

constexpr int kBeginDateId = 2000;  // the query form's begin date
constexpr int kQueryButtonId = 2013;
constexpr int kAlarmPage = 40;  // rows of a page of the log (the simulator keeps more)

QWidget* Ticker() { return Named("ZevoAlarmTipbar"); }
QWidget* AlarmView() { return Named("ZevoAlarmEvent"); }

// An alarm as the host hands the ticker what the CMS pushed.
void PushAlarm(const std::function<QWidget*()>& frame) {
    auto* mainFrame = dynamic_cast<CMainFrame*>(frame());
    IZClientTable* ticker = mainFrame ? mainFrame->View().Tables().Table(kTableAlarmTicker) : nullptr;
    if (!ticker) return;
    AlarmRecord record{};
    std::snprintf(record.alarmId, sizeof record.alarmId, "TOUR-1");
    std::snprintf(record.puId, sizeof record.puId, "PU00000000000001");
    std::snprintf(record.guId, sizeof record.guId, "PU00000000000001-VI-0-01");
    std::snprintf(record.puName, sizeof record.puName, "Gate encoder");
    std::snprintf(record.guName, sizeof record.guName, "Gate camera");
    std::snprintf(record.alarmTime, sizeof record.alarmTime, "2026-03-01 08:00:00");
    record.alarmType = 0;
    ticker->Notify(TableNotifyAlarm, &record, sizeof record, 0);
}

// Whether the bar shows text (dark on its grey face).
bool ShowsText(QWidget* bar) {
    const QImage picture = bar->grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 40) return true;
    return false;
}

// The ticker once its alarm has scrolled into the bar (the hand cursor shows while alarms wait).
QWidget* TickerWithAlarm() {
    QWidget* ticker = Ticker();
    return ticker && ticker->cursor().shape() == Qt::PointingHandCursor && ShowsText(ticker) ? ticker : nullptr;
}

QTreeWidget* AlarmList() {
    QWidget* view = AlarmView();
    return view ? view->findChild<QTreeWidget*>() : nullptr;
}

// The list once a search filled a page (its rows the log's, not the ticker's).
QWidget* FullPage(const std::function<QWidget*()>& frame) {
    QTreeWidget* list = AlarmList();
    return list && list->topLevelItemCount() == kAlarmPage ? frame() : nullptr;
}

void OpenFirstAlarm() {
    QTreeWidget* list = AlarmList();
    if (!list || list->topLevelItemCount() == 0) return;
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    DoubleClick(list->viewport(), row.center());
}

// A span of ten days: longer than a search may cover.
void SearchTooLongASpan() {
    auto* begin = qobject_cast<QDateEdit*>(Item(AlarmView(), kBeginDateId));
    if (!begin) return;
    begin->setDate(begin->date().addDays(-10));
    Click(Item(AlarmView(), kQueryButtonId));
}

}  // namespace

void AddAlarmStops(std::vector<TourStop>& stops, std::function<QWidget*()> frame) {
    stops.push_back({"Alarm ticker with an alarm", [frame] { PushAlarm(frame); }, TickerWithAlarm, nullptr, LeaveOpen});
    stops.push_back({"Main frame, alarms (from the ticker)", [] { Click(Ticker()); },
                     [frame]() -> QWidget* {
                         QTreeWidget* list = AlarmList();
                         return list && list->topLevelItemCount() > 0 ? frame() : nullptr;
                     },
                     nullptr, LeaveOpen});
    // A search over today's span (the form's default): the simulator's log fills the first page.
    stops.push_back({"Alarm list, a full page found", [] { Click(Item(AlarmView(), kQueryButtonId)); },
                     [frame] { return FullPage(frame); }, nullptr, LeaveOpen, false, true});
    stops.push_back({"Alarm handling dialog", OpenFirstAlarm, nullptr, nullptr, nullptr});
    stops.push_back({"Alarm search over too long a span (message)", SearchTooLongASpan, nullptr, nullptr, nullptr});
}
