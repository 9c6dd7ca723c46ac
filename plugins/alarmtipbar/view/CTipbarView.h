#pragma once
// The ticker bar: alarms scroll through it from right to left, one pixel a
// tick, faster while they pile up. Alarms may be added from any thread (the
// CMS worker); the queue takes them there and everything the bar shows
// changes on the user-interface thread: the scroll period once per burst,
// the tooltip at most once a tick. A click while alarms wait calls the
// click handler, which hands the queue over (TakeAlarms).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <QFont>
#include <QWidget>

#include "device/config/AlarmRecord.h"
#include "language/IZLanguage.h"
#include "platform/ui/UiWorker.h"
#include "plugins/alarmtipbar/models/CTickerQueue.h"
#include "xml/ZXmlPtr.h"

class QTimer;

class CTipbarView : public QWidget {
public:
    explicit CTipbarView(QWidget* parent = nullptr);
    ~CTipbarView() override;

    // Any thread.
    void AddAlarm(const AlarmRecord& record);

    // User-interface thread. The handler returns true when the click was taken.
    void SetClickHandler(std::function<bool()> handler) { m_onClick = std::move(handler); }
    // Empties the queue: its alarms newest first; the bar is drawn empty.
    std::vector<AlarmRecord> TakeAlarms();
    void ClearQueue();
    int Period() const { return m_period; }
    size_t Queued() const { return m_queue.Count(); }
    // One scroll step, as the timer makes it.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::wstring LineText(const AlarmRecord& record) const;
    void ApplyPeriod(int period);
    void UpdateTip();

    ZXmlPtr<IZLanguage> m_language;
    std::wstring m_lineTemplate;
    std::wstring m_typeNames[4];
    std::wstring m_unknownName;
    QFont m_font;
    CTickerQueue m_queue;
    std::atomic<int> m_width{0};  // read where alarms arrive
    std::atomic<bool> m_periodPending{false};
    QTimer* m_timer;
    int m_period;
    size_t m_tipDropped = 0;  // the drop count the tip shows
    std::vector<TickerLine> m_lines;
    std::function<bool()> m_onClick;
    CUiWorker m_worker;  // last: goes first and drops what it has not delivered
};
