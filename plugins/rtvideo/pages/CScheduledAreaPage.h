#pragma once
// A detection-area page whose record also carries the arming schedule: the
// page's copy loads with the record, the schedule editor edits it
// (CreateScheduleAndLinkage with Schedule()), and it goes back with the record.
#include "device/DeviceRecords.h"
#include "plugins/rtvideo/pages/CDetectAreaPage.h"

template <class Interface, class Record>
class CScheduledAreaPage : public CDetectAreaPage<Interface, Record> {
protected:
    using CDetectAreaPage<Interface, Record>::CDetectAreaPage;

    void ShowExtra(const Record& stored) override { m_schedule = stored.schedule; }
    void ReadExtra(Record& fresh) override { fresh.schedule = m_schedule; }
    WeekSchedule& Schedule() { return m_schedule; }

private:
    WeekSchedule m_schedule{};
};
