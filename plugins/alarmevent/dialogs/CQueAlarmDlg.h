#pragma once
// The alarm query form: the span (begin and end date and time), the alarm
// types and the handling states. Query checks the choice and hands the query
// record to its receiver (the alarm list); a refused choice is told.
#include <functional>
#include <string>

#include <QImage>
#include <QWidget>

#include "language/IZLanguage.h"
#include "plugins/alarmevent/dialogs/AlarmMessage.h"
#include "plugins/alarmevent/models/AlarmQueryForm.h"
#include "xml/ZXmlPtr.h"

class CImgButton;
class CZCheckBox;
class QDateEdit;
class QTimeEdit;

class CQueAlarmDlg : public QWidget {
public:
    static constexpr int kBeginDateId = 2000;
    static constexpr int kEndDateId = 2001;
    static constexpr int kBeginTimeId = 2002;
    static constexpr int kEndTimeId = 2003;
    static constexpr int kQueryId = 2013;

    CQueAlarmDlg(AlarmMessageSink message, std::function<void(const AlarmQuery&)> onQuery, QWidget* parent = nullptr);

    // The form's choice as it stands.
    AlarmQueryChoice Choice() const;
    // Query: true when a record went to the receiver.
    bool OnQuery();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const char* section, const char* key) const;

    ZXmlPtr<IZLanguage> m_language;
    AlarmMessageSink m_message;
    std::function<void(const AlarmQuery&)> m_onQuery;
    QDateEdit* m_beginDate;
    QTimeEdit* m_beginTime;
    QDateEdit* m_endDate;
    QTimeEdit* m_endTime;
    CZCheckBox* m_types[4];   // md, lost, hide, io
    CZCheckBox* m_states[2];  // untreated, treated
    CImgButton* m_query;
    QImage m_leftEdge;
    QImage m_rightEdge;
};
