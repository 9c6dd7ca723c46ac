#pragma once
// The alarm list: a report list of alarms with the paging bar under it. It
// shows what its model holds (a query's pages from the CMS, or the alarms the
// ticker handed over) and opens the handling dialog on a double-click.
#include <string>
#include <vector>

#include <QWidget>

#include "device/config/AlarmRecord.h"
#include "language/IZLanguage.h"
#include "plugins/alarmevent/dialogs/AlarmMessage.h"
#include "plugins/alarmevent/models/CAlarmListModel.h"
#include "xml/ZXmlPtr.h"

class CImgButton;
class CZEdit;
class CZListCtrl;
class IDeviceConfig;

class CAlarmInfoDlg : public QWidget {
public:
    static constexpr int kListId = 2014;
    static constexpr int kFirstId = 2143;
    static constexpr int kPreviousId = 2144;
    static constexpr int kNextId = 2145;
    static constexpr int kLastId = 2146;
    static constexpr int kGoId = 2163;
    static constexpr int kDisplayId = 2080;
    static constexpr int kPageBoxId = 2081;

    // `config` is borrowed (the table owns it); `user` is the session's user.
    CAlarmInfoDlg(IDeviceConfig* config, AlarmMessageSink message, QWidget* parent = nullptr);

    void SetSession(const std::string& rights, const std::string& user);
    void NewQuery(const AlarmQuery& query);
    // The ticker's hand-over: the records newest first, shown as one page.
    void HandOver(const std::vector<AlarmRecord>& pushed);
    void Move(PageButton button);
    // Opens the handling dialog for a listed row (its absolute row index).
    void OpenRow(int row);

    const CAlarmListModel& Model() const { return m_model; }
    CZListCtrl* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const char* section, const char* key) const;
    std::wstring RowText(int column, int row, const AlarmRecord& record) const;
    void FillList();
    // The type, id and name columns fit their texts in the list's font.
    void FitTextColumns();
    // The last column fills the width the others leave (from 782 pixels on).
    void FitLastColumn();
    void ApplyBar(const PagingBarState& bar);
    void ShowRequestError(int rc);
    void MarkTreated(int row);

    ZXmlPtr<IZLanguage> m_language;
    IDeviceConfig* m_config;
    AlarmMessageSink m_message;
    CAlarmListModel m_model;
    std::string m_user;
    CZListCtrl* m_list;
    CImgButton* m_buttons[5];  // first, previous, next, last, GO
    CZEdit* m_display;
    CZEdit* m_pageBox;
    int m_lastWidth = 0;
};
