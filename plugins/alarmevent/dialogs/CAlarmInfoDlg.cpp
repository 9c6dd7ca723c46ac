/*
 * Shows alarm records page by page in a list with a paging bar below. NewQuery, HandOver and Move
 * change the model, then FillList redraws the page and ApplyBar sets the buttons. Each list item
 * carries the model's row number as its data, which ties a double-click to its record. OpenRow
 * fetches an alarm's handling, runs the dialog for it and marks the row when it was handled.
 * Requests and dialogs may let other events run, so the code checks afterwards whether this window
 * still exists.
 */
#include "plugins/alarmevent/dialogs/CAlarmInfoDlg.h"

#include <algorithm>

#include <QIntValidator>
#include <QPainter>
#include <QPointer>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/ControlPlacement.h"
#include "language/TextTemplate.h"
#include "palette/Palette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/alarmevent/dialogs/CDealAlarmDlg.h"
#include "plugins/alarmevent/models/AlarmHandling.h"
#include "plugins/alarmevent/models/AlarmPageRequest.h"
#include "plugins/alarmevent/models/AlarmRowText.h"

namespace {

// `key` names the heading in the language's "alarm" section; `width` is the starting width and,
// for the fitted columns, also the least.
struct Column {
    const char* key;
    int width;
};
// The order is fixed: the column constants below, RowText's cases and the loops up to 7 all use
// these positions.
constexpr Column kColumns[] = {{"lt_no", 50},   {"lt_time", 140}, {"lt_guid", 160}, {"lt_guname", 100},
                               {"lt_type", 70}, {"lt_state", 80}, {"lt_data", 200}};
constexpr int kGuIdColumn = 2;
constexpr int kNameColumn = 3;
constexpr int kTypeColumn = 4;
constexpr int kStateColumn = 5;
constexpr int kCellPadding = 12;  // the cell's margins on both sides
constexpr int kBarHeight = 29;

struct ButtonLook {
    int id;
    const char* normal;
    const char* selected;
    const char* nameKey;
    PageButton button;
};
// The order counts: ApplyBar and resizeEvent use the index, with 0 and 1 going back, 2 and 3 going
// forward and 4 for Go.
constexpr ButtonLook kButtons[5] = {
    {CAlarmInfoDlg::kFirstId, "history\\cu_log_first.jpg", "history\\cu_sel_log_first.jpg", "page_first",
     PageButton::First},
    {CAlarmInfoDlg::kPreviousId, "history\\cu_log_front.jpg", "history\\cu_sel_log_front.jpg", "page_prev",
     PageButton::Previous},
    {CAlarmInfoDlg::kNextId, "history\\cu_log_next.jpg", "history\\cu_sel_log_next.jpg", "page_next", PageButton::Next},
    {CAlarmInfoDlg::kLastId, "history\\cu_log_last.jpg", "history\\cu_sel_log_last.jpg", "page_last", PageButton::Last},
    {CAlarmInfoDlg::kGoId, "history\\cu_log_go.jpg", "history\\cu_sel_log_go.jpg", "page_go", PageButton::Go},
};

// For the record's fixed-size char arrays. Callers pass sizeof of the array itself, so the size
// must not be taken from a pointer.
QString Field(const char* field, size_t size) {
    return QString::fromStdWString(AnsiToWide(TextFromField(field, size)));
}

}  // namespace

CAlarmInfoDlg::CAlarmInfoDlg(IDeviceConfig* config, AlarmMessageSink message, QWidget* parent)
    : QWidget(parent),
      m_language(ZevoCreateLanguage()),
      m_config(config),
      m_message(std::move(message)),
      m_model(config),
      m_list(new CZListCtrl(this)),
      m_display(new CZEdit(this)),
      m_pageBox(new CZEdit(this)) {
    // The 10 x 10 rectangles here are only placeholders; resizeEvent gives the controls their real
    // places.
    CreateControl(m_list, this, QRect(0, 0, 10, 10), kListId);
    m_list->Init(FALSE);
    m_list->setAccessibleName(QString::fromStdWString(Text("alarm", "alarm_list")));
    for (int column = 0; column < 7; ++column)
        m_list->InsertColumn(column, Text("alarm", kColumns[column].key), LVCFMT_LEFT, kColumns[column].width);
    FitTextColumns();
    // Passes the model's row number and not the position in the list, since the two can differ
    // from page to page.
    QObject::connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item) OpenRow(static_cast<int>(m_list->GetItemData(m_list->indexOfTopLevelItem(item))));
    });
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new CImgButton(12, this);
        CreateControl(m_buttons[i], this, QRect(0, 0, 10, 10), kButtons[i].id);
        m_buttons[i]->SetImages(kButtons[i].normal, kButtons[i].selected);
        m_buttons[i]->setText(kButtons[i].button == PageButton::Go ? QStringLiteral("GO") : QString());
        m_buttons[i]->setAccessibleName(QString::fromStdWString(Text("alarm", kButtons[i].nameKey)));
        // A copy for the lambda to capture by value, since the loop variable is gone when the
        // click comes.
        const PageButton button = kButtons[i].button;
        QObject::connect(m_buttons[i], &QAbstractButton::clicked, this, [this, button] { Move(button); });
    }
    CreateControl(m_display, this, QRect(0, 0, 10, 10), kDisplayId);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setAccessibleName(QString::fromStdWString(Text("alarm", "page_display")));
    CreateControl(m_pageBox, this, QRect(0, 0, 10, 10), kPageBoxId);
    // Four characters match the validator's upper limit of 9999.
    m_pageBox->SetLimitText(4);
    m_pageBox->setValidator(new QIntValidator(0, 9999, m_pageBox));
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setAccessibleName(QString::fromStdWString(Text("alarm", "page_number")));
    // Puts the bar into its state for an empty list before any query has run.
    ApplyBar(BarEmpty());
}

// Without a language object every text is empty, and the window still works.
std::wstring CAlarmInfoDlg::Text(const char* section, const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

void CAlarmInfoDlg::SetSession(const std::string& rights, const std::string& user) {
    m_model.SetRights(rights);
    m_user = user;
}

void CAlarmInfoDlg::NewQuery(const AlarmQuery& query) {
    CAlarmListModel::Outcome outcome;
    {
        CWaitCursor wait;
        outcome = m_model.NewQuery(query);
    }
    // Must be tested before anything else: after this answer the object may be destroyed, and no
    // member may be touched.
    if (outcome.rc == kAlarmListGone) return;  // closed during the wait
    if (outcome.rc == kNoAlarmRight) {
        if (m_message) m_message(Text("public", "p_right_control"), MB_ICONEXCLAMATION);
        return;
    }
    // List and bar are redrawn even when the request failed, so they match the model; the error is
    // shown last, over the new state.
    FillList();
    ApplyBar(outcome.bar);
    if (outcome.rc != 0) ShowRequestError(outcome.rc);
}

void CAlarmInfoDlg::HandOver(const std::vector<AlarmRecord>& pushed) {
    // The records are added between Begin and End, and the state returned by End is what the bar
    // has to show.
    m_model.BeginHandOver();
    for (const AlarmRecord& record : pushed) m_model.AddHandedOver(record);
    FillList();
    ApplyBar(m_model.EndHandOver());
}

void CAlarmInfoDlg::Move(PageButton button) {
    CAlarmListModel::Outcome outcome;
    {
        CWaitCursor wait;
        // An empty page box counts as 0. The number goes along for every button, not just Go.
        outcome = m_model.Move(button, m_pageBox->text().toInt());
    }
    if (outcome.rc == kAlarmListGone) return;  // closed during the wait
    // Unlike a failed new query, a failed move leaves the page on screen and the bar as they are.
    if (outcome.rc != 0) {
        ShowRequestError(outcome.rc);
        return;
    }
    // Nothing new to show, so the list isn't rebuilt and keeps its selection and scroll place.
    if (!outcome.changed) return;
    FillList();
    ApplyBar(outcome.bar);
}

void CAlarmInfoDlg::ShowRequestError(int rc) {
    if (!m_message) return;
    // The missing interface has a text of its own; for any other failure the code is put into a
    // template.
    if (rc == kNoAlarmInterface)
        m_message(Text("alarm", "msg_noalarm"), MB_ICONHAND);
    else
        m_message(FillTemplate(Text("alarm", "msg_get"), {}, {rc}), MB_ICONHAND);
}

std::wstring CAlarmInfoDlg::RowText(int column, int row, const AlarmRecord& record) const {
    switch (column) {
    case 0:
        // `row` counts from 0 in the model, and the operator sees it from 1: row 0 shows as "1".
        return std::to_wstring(row + 1);
    case 1:
        return Field(record.alarmTime, sizeof record.alarmTime).toStdWString();
    case 2:
        return Field(record.guId, sizeof record.guId).toStdWString();
    case 3:
        return Field(record.guName, sizeof record.guName).toStdWString();
    case 4:
        return Text("alarm", AlarmTypeKey(record.alarmType));
    case 5:
        return Text("alarm", AlarmStateKey(record.state));
    default:
        return Field(record.data, sizeof record.data).toStdWString();
    }
}

void CAlarmInfoDlg::FillList() {
    m_list->DeleteAllItems();
    int item = 0;
    // entry.first is the model's row number and entry.second the record, while `item` is only the
    // place in the list.
    for (const auto& entry : m_model.Pages().Page()) {
        m_list->InsertItem(item, RowText(0, entry.first, entry.second));
        for (int column = 1; column < 7; ++column)
            m_list->SetItemText(item, column, RowText(column, entry.first, entry.second));
        // OpenRow and MarkTreated find the record through this number, so every item needs it.
        m_list->SetItemData(item, entry.first);
        ++item;
    }
    // After the items are in, because the name column is measured from the texts of this page.
    FitTextColumns();
}

void CAlarmInfoDlg::FitTextColumns() {
    // Measured in the font the list draws with now (it may change once the list is shown).
    const QFontMetrics metrics = m_list->fontMetrics();
    // Sets a column to its text plus padding, but not below the table's width, and tells whether
    // that changed anything. For the name column, a text of 120 gives 132, while one of 60 gives
    // 72 and so stays at 100.
    const auto fit = [&](int column, int width) {
        width = std::max(kColumns[column].width, width + kCellPadding);
        if (width == m_list->columnWidth(column)) return false;
        m_list->setColumnWidth(column, width);
        return true;
    };
    // The type column is as wide as its longest name in this language needs
    // ("Motion detection" does not fit the width the Chinese names fit).
    int typeWidth = 0;
    for (const char* key : {"md", "lost", "hide", "io", "unknow"})
        typeWidth = std::max(typeWidth, metrics.horizontalAdvance(QString::fromStdWString(Text("alarm", key))));
    // The channel ids are all of one pattern; the names are those of the page.
    const int guIdWidth = metrics.horizontalAdvance(QStringLiteral("PU00000000000000-VI-00-00"));
    // Starts at 0 on each call, so a page with short names lets the column shrink again.
    int nameWidth = 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        nameWidth = std::max(nameWidth,
                             metrics.horizontalAdvance(QString::fromStdWString(m_list->GetItemText(row, kNameColumn))));
    bool changed = fit(kTypeColumn, typeWidth);
    // fit stands to the left of || so that it runs for each column even when an earlier one has
    // changed.
    changed = fit(kGuIdColumn, guIdWidth) || changed;
    changed = fit(kNameColumn, nameWidth) || changed;
    // The last column takes what the others leave.
    if (changed) m_lastWidth = -1;
    // A changed column has just set m_lastWidth to -1, which gets this call past its test for an
    // unchanged window width.
    FitLastColumn();
}

void CAlarmInfoDlg::ApplyBar(const PagingBarState& bar) {
    m_display->setText(QString::fromStdWString(bar.display));
    // First and Previous share one flag, Next and Last the other, since each pair is of use in the
    // same direction.
    m_buttons[0]->setEnabled(bar.backEnabled);
    m_buttons[1]->setEnabled(bar.backEnabled);
    m_buttons[2]->setEnabled(bar.forwardEnabled);
    m_buttons[3]->setEnabled(bar.forwardEnabled);
    m_buttons[4]->setEnabled(bar.goEnabled);
    m_pageBox->setReadOnly(bar.boxReadOnly);
    // An empty text means that the number in the box is to be left alone.
    if (!bar.boxText.empty()) m_pageBox->setText(QString::fromStdWString(bar.boxText));
}

// Runs in order: check the right, copy the record, fetch its handling, show the dialog, mark the
// row.
void CAlarmInfoDlg::OpenRow(int row) {
    if (!m_model.HasRight()) {
        if (m_message) m_message(Text("public", "p_right_control"), MB_ICONEXCLAMATION);
        return;
    }
    const AlarmRecord* found = m_model.Pages().Row(row);
    if (!found) return;
    // A copy, because the pages may be refilled during the waits below and the pointer would then
    // lead nowhere.
    const AlarmRecord alarm = *found;
    // The waits below (the request, the handling dialog's loop) run other
    // events: the list may close meanwhile, and the handling dialog with it.
    const QPointer<CAlarmInfoDlg> self(this);
    HandlingView opened;
    {
        CWaitCursor wait;
        opened = OpenHandling(m_config, alarm);
    }
    // Comes before any use of a member, as this window may have been deleted during the request.
    if (!self) return;
    if (opened.rc == kNoAlarmInterface) {
        if (m_message) m_message(Text("alarm", "msg_noalarm"), MB_ICONHAND);
        return;
    }
    // Only a warning on the way: the dialog still opens with what was fetched. A text T and code 5
    // show as "T[5]".
    if (opened.rc != 0 && m_message)
        m_message(FillTemplate(std::wstring(L"%s[%d]"), {Text("alarm", "msg_getdeal")}, {opened.rc}), MB_ICONHAND);
    // Owned by this window, which deletes it when it closes first.
    auto* dialog = new CDealAlarmDlg(m_config, alarm, opened, m_user, m_message, this);
    // Turns null if this window deletes the dialog as its child while the loop in DoModal runs.
    const QPointer<CDealAlarmDlg> handling(dialog);
    dialog->DoModal();
    // If either is gone, the dialog has already been deleted; going on would read it and delete it
    // a second time.
    if (!self || !handling) return;
    // Has to be read before the dialog is deleted on the next line.
    const bool handled = dialog->Handled();
    delete dialog;
    if (handled) MarkTreated(row);
}

void CAlarmInfoDlg::MarkTreated(int row) {
    // The model is changed too, so the state is still there when the page is filled again.
    m_model.Pages().MarkTreated(row);
    // The row may not be on the page shown now; then no item matches and only the model changes.
    for (int item = 0; item < m_list->topLevelItemCount(); ++item)
        if (static_cast<int>(m_list->GetItemData(item)) == row)
            m_list->SetItemText(item, kStateColumn, Text("alarm", "treated"));
}

void CAlarmInfoDlg::FitLastColumn() {
    const int cx = width();
    // Nothing to do at an unchanged width. At 782 or less the last column keeps its width, and
    // m_lastWidth isn't updated, so the next call looks again.
    if (cx == m_lastWidth || cx <= 782) return;
    int used = 0;
    // The widths as they stand: the type, id and name columns may have grown for their texts.
    for (int column = 0; column < 6; ++column) used += m_list->columnWidth(column);
    // With the first six columns at their starting widths, 600 in all, a window 1000 wide leaves
    // 1000 - 32 - 600 = 368.
    m_list->setColumnWidth(6, cx - 32 - used);
    m_lastWidth = cx;
}

void CAlarmInfoDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int cx = width(), cy = height();
    // The list takes everything above the 29 pixels of the paging bar.
    m_list->setGeometry(0, 0, cx, cy - kBarHeight);
    // Also fits the last column to the new window width, through FitLastColumn at its end.
    FitTextColumns();
    const int goHeight = m_buttons[4]->height();
    int x = 36;
    // Places the controls from left to right: each call moves x past the control and its gap, so
    // the order of the calls is the order on screen.
    const auto place = [&](QWidget* control, int y, int w, int h, int gap) {
        control->setGeometry(x, y, w, h);
        x += w + gap;
    };
    place(m_buttons[0], cy - 20, m_buttons[0]->width(), m_buttons[0]->height(), 5);
    place(m_buttons[1], cy - 20, m_buttons[1]->width(), m_buttons[1]->height(), 5);
    // The display and the page box take the Go button's height, so the bar lines up with it.
    place(m_display, cy - 21, 62, goHeight, 5);
    place(m_buttons[2], cy - 20, m_buttons[2]->width(), m_buttons[2]->height(), 5);
    place(m_buttons[3], cy - 20, m_buttons[3]->width(), m_buttons[3]->height(), 10);
    place(m_pageBox, cy - 21, 32, goHeight, 5);
    place(m_buttons[4], cy - 21, m_buttons[4]->width(), goHeight, 0);
}

void CAlarmInfoDlg::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ToQColor(Palette::kWindowFace)); }
