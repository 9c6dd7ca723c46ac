/*
 * Draws queued alarms as lines scrolling left and hands them over on a click. AddAlarm may run on
 * a worker thread: it touches only the locked queue and an atomic flag, then posts the period
 * change to the user-interface thread. There the timer drives Tick, which stores the current lines
 * in m_lines for paintEvent to draw. Queue and m_lines are separate copies, so emptying one means
 * clearing the other.
 */
#include "plugins/alarmtipbar/view/CTipbarView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "common/StringUtil.h"
#include "language/TextTemplate.h"
#include "palette/TickerPalette.h"
#include "platform/ui/UiLook.h"
#include "plugins/alarmtipbar/models/ScrollPeriod.h"
#include "plugins/alarmtipbar/models/TickerText.h"

namespace {

constexpr int kBandTop = 3;
constexpr int kBandBottom = 15;

std::wstring Text(IZLanguage* language, const char* section, const char* key) {
    return language ? Utf8ToWide(language->GetTextA(section, key)) : std::wstring();
}

}  // namespace

CTipbarView::CTipbarView(QWidget* parent)
    : QWidget(parent), m_language(ZevoCreateLanguage()), m_timer(new QTimer(this)), m_period(kScrollPeriodStartMs) {
    // The line template and type names are read once here, because ticks and paints build every
    // line's text from them.
    m_lineTemplate = Text(m_language.get(), "alarm", "roll_info");
    for (int type = 0; type < 4; ++type) {
        const LanguageKey key = TickerTypeKey(type);
        m_typeNames[type] = Text(m_language.get(), key.section, key.key);
    }
    m_unknownName = Text(m_language.get(), "alarm", "unknow");
    m_font.setPixelSize(12);
    m_font.setStyleHint(QFont::SansSerif);
    // Qt no longer erases the background, so paintEvent has to fill the whole bar itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QString::fromStdWString(Text(m_language.get(), "alarm", "tip_click")));
    UpdateTip();
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer->start(m_period);
}

CTipbarView::~CTipbarView() {
    m_worker.Shutdown();  // no period change arrives at a half-gone view
}

void CTipbarView::AddAlarm(const AlarmRecord& record) {
    // Queued before the flag is tested, so an update that is still pending will count this alarm
    // too.
    m_queue.Push(record);
    // One period update waits at a time: a burst costs the user-interface
    // thread one call, which reads the backlog as it then is.
    if (m_periodPending.exchange(true)) return;
    m_worker.Post([this] {
        // Reset before counting: an alarm pushed after the count finds the flag clear and posts
        // another update.
        m_periodPending = false;
        const size_t queued = m_queue.Count();
        // The newest alarm is left out, as ScrollPeriodFor expects: 40 queued passes 39, which on
        // a 440 pixel bar gives 10 ms.
        ApplyPeriod(ScrollPeriodFor(queued > 0 ? queued - 1 : 0, m_width.load()));
    });
}

std::vector<AlarmRecord> CTipbarView::TakeAlarms() {
    std::vector<AlarmRecord> records = m_queue.TakeNewestFirst();
    m_lines.clear();
    setCursor(Qt::ArrowCursor);
    update();
    return records;
}

void CTipbarView::ClearQueue() {
    m_queue.Clear();
    m_lines.clear();
    update();
}

void CTipbarView::Tick() {
    if (m_queue.Dropped() != m_tipDropped) UpdateTip();  // the tip changes at most once a tick
    if (m_queue.Count() == 0) return;                    // the bar keeps its last picture
    const QFontMetrics metrics(m_font);
    m_lines = m_queue.Tick(width(), [&](const AlarmRecord& record) {
        return metrics.horizontalAdvance(QString::fromStdWString(LineText(record)));
    });
    // Counted again because this step may have removed the last line.
    setCursor(m_queue.Count() > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

std::wstring CTipbarView::LineText(const AlarmRecord& record) const {
    const bool known = record.alarmType >= 0 && record.alarmType < 4;
    return TickerLineText(m_lineTemplate, known ? m_typeNames[record.alarmType] : m_unknownName, record);
}

void CTipbarView::ApplyPeriod(int period) {
    // Starting a running timer begins its interval anew, so repeated updates with the same period
    // would otherwise keep delaying the next tick.
    if (period == m_period) return;
    m_period = period;
    m_timer->start(period);
}

void CTipbarView::UpdateTip() {
    std::wstring tip = Text(m_language.get(), "alarm", "tip_click");
    const size_t dropped = m_queue.Dropped();
    // Remembers the count this tip shows; Tick rebuilds the tip only when the queue's count
    // differs.
    m_tipDropped = dropped;
    if (dropped > 0)
        tip +=
            L"\n" + FillTemplate(Text(m_language.get(), "alarm", "tip_dropped"), {}, {static_cast<long long>(dropped)});
    setToolTip(QString::fromStdWString(tip));
}

void CTipbarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(TickerPalette::kBarFace));
    painter.setFont(m_font);
    painter.setPen(ToQColor(TickerPalette::kLineText));
    const QFontMetrics metrics(m_font);
    for (const TickerLine& line : m_lines) {
        const QRect band(line.left, kBandTop, line.right - line.left, kBandBottom - kBandTop);
        // The band is at most 220 pixels wide, so longer text ends in an ellipsis.
        const QString text =
            metrics.elidedText(QString::fromStdWString(LineText(line.record)), Qt::ElideRight, band.width());
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void CTipbarView::mouseReleaseEvent(QMouseEvent* event) {
    // Count has released the queue's lock by the time the handler runs, so the handler can call
    // TakeAlarms.
    if (event->button() == Qt::LeftButton && m_queue.Count() > 0 && m_onClick && m_onClick()) update();
    QWidget::mouseReleaseEvent(event);
}

void CTipbarView::resizeEvent(QResizeEvent* event) {
    // Kept as an atomic copy for the posted period update.
    m_width.store(width());
    QWidget::resizeEvent(event);
}
