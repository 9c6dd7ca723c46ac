/*
 * Builds a search form in code and turns its choices into a record query. Picking a channel fills
 * the read-only fields and fetches that channel's storage servers, whose list in turn fills the
 * hard-disk groups. Combo items carry their meaning as item data, so handlers read numbers and ids
 * rather than translated texts. The session has to be set before a channel is picked, because the
 * server request uses it. The query button gathers the choices, has them checked, and passes a
 * valid query to the target together with the play request kept from the channel.
 */
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <algorithm>
#include <cstdlib>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "controls/ControlPlacement.h"
#include "controls/PickedFields.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "device/DeviceConfigPtr.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "palette/RecordSearchPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/dialogs/IRecordSearchTarget.h"
#include "plugins/hisvideo/models/RecordSearch.h"
#include "plugins/hisvideo/models/ResultCodeText.h"

namespace {

constexpr int kLabelX = 10;
constexpr int kLabelWidth = 88;
constexpr int kFieldX = 100;
constexpr int kFieldWidth = 140;
constexpr int kButtonPadding = 16;
constexpr int kRowHeight = 22;
// A row of 22 pixels and a gap of 6.
constexpr int kRowStep = 28;

// Record types of recordings on a device and on a storage server (text key, mask).
struct RecordTypeItem {
    const char* key;
    // The masks are bits that can be combined: 4097 is 4096 + 1, hand or timed recordings, and 272
    // is 256 + 16, motion or alarm. -1 has all bits set and so covers every type.
    int mask;
};
constexpr RecordTypeItem kDeviceTypes[] = {{"allrec", -1},       {"timingrec", 1},  {"alarmrec", 16},
                                           {"MDRec", 256},       {"handRec", 4096}, {"loseRec", 65536},
                                           {"hideRec", 1048576}, {"TMorHD", 4097},  {"MDorALARM", 272}};
constexpr RecordTypeItem kServerTypes[] = {{"allrec", -1}, {"timingrec", 1}, {"alarm_store", 16}};

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The cast is not checked, so the caller must name a class that the control with this id really
// has.
template <class Control>
Control* Item(const QWidget* panel, int id) {
    return static_cast<Control*>(GetDlgItem(panel, id));
}

}  // namespace

CVideoDevDlg::CVideoDevDlg(IHisView& view, QWidget* parent, IRecordSearchTarget* target)
    : QWidget(parent), m_view(view), m_target(target) {
    SetDlgCtrlID(this, kTemplateId);
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_leftBorder);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_rightBorder);
    BuildControls();
}

CVideoDevDlg::~CVideoDevDlg() = default;

// Looks the key up in the "history" section. Without a language object the result is empty, and
// the panel is built with blank labels.
std::wstring CVideoDevDlg::Text(const char* key) const {
    IZLanguage* language = m_view.Language();
    return language ? language->GetText(L"history", Utf8ToWide(key).c_str()) : std::wstring();
}

// Lays the form out from top to bottom with a running `y`. The label, edit, combo and button
// helpers place a control without moving it; editRow and comboRow also step to the next row.
void CVideoDevDlg::BuildControls() {
    auto label = [this](int id, int y, const std::wstring& text) {
        auto* control = new CZTransStatic(this);
        CreateControl(control, this, QRect(kLabelX, y + 3, kLabelWidth, 18), id);
        control->SetWindowText(Q(text));
    };
    auto edit = [this](int id, int y, const std::wstring& name) {
        auto* control = new CZEdit(this);
        CreateControl(control, this, QRect(kFieldX, y, kFieldWidth, kRowHeight), id);
        // The operator cannot type here; SetChannel fills these fields.
        control->setReadOnly(true);
        control->setAccessibleName(Q(name));
    };
    auto combo = [this](int id, int y, const std::wstring& name) {
        auto* control = new CZComboBox(this);
        CreateControl(control, this, QRect(kFieldX, y, kFieldWidth, kRowHeight), id);
        control->SetArrowImages("realtime\\cu_ptz_pre.jpg", "realtime\\cu_sel_ptz_pre.jpg");
        control->setAccessibleName(Q(name));
        return control;
    };
    // A text 90 pixels wide on a picture of 70 gives a button of 106, padding included. A text of
    // 40 needs only 56, so the picture's 70 stands.
    auto button = [this](int id, int x, int y, const std::wstring& text) {
        auto* control = new CImgButton(12, this);
        control->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
        // The picture stretches to the text where the text is wider.
        const int width =
            std::max(control->GetImageWidth(), control->fontMetrics().horizontalAdvance(Q(text)) + kButtonPadding);
        CreateControl(control, this, QRect(x, y, width, control->GetImageHeight()), id);
        control->setText(Q(text));
        control->setAccessibleName(Q(text));
    };

    // The fields start at 44 after the button, the record type sits at 212, the begin date at 246
    // and the query button at 366.
    int y = 10;
    // A row of a label and the field it names, both with the text of one key.
    auto editRow = [&](int labelId, int id, const char* key) {
        label(labelId, y, Text(key));
        edit(id, y, Text(key));
        y += kRowStep;
    };
    auto comboRow = [&](int labelId, int id, const char* key) {
        label(labelId, y, Text(key));
        CZComboBox* control = combo(id, y, Text(key));
        y += kRowStep;
        return control;
    };

    button(IDC_SEARCH_SELECT, kLabelX, y, Text("selectguid"));
    y += 34;
    editRow(IDC_SEARCH_DEVICE_LABEL, IDC_SEARCH_DEVICE_NAME, "puname");
    editRow(IDC_SEARCH_CHANNEL_LABEL, IDC_SEARCH_CHANNEL_NAME, "guname");
    editRow(IDC_SEARCH_DEVICE_ID_LABEL, IDC_SEARCH_DEVICE_ID, "puid");
    CZComboBox* place = comboRow(IDC_SEARCH_PLACE_LABEL, IDC_SEARCH_PLACE, "recpath");
    // OnPlaceChanged and OnQuery read this item data, so the order of the items matters only to
    // the starting index set at the end of this method.
    place->addItem(Q(Text("dev")), kStoreOnDevice);
    place->addItem(Q(Text("storesvr")), kStoreOnServer);
    CZComboBox* server = comboRow(IDC_SEARCH_SERVER_LABEL, IDC_SEARCH_SERVER, "storesvr");
    comboRow(IDC_SEARCH_GROUP_LABEL, IDC_SEARCH_GROUP, "hdgroup");
    label(IDC_SEARCH_TYPE_LABEL, y, Text("rectype"));
    // Both type lists are placed on the same spot, and OnPlaceChanged shows one and hides the
    // other. `y` therefore moves on only after the second.
    CZComboBox* deviceTypes = combo(IDC_SEARCH_DEVICE_TYPES, y, Text("rectype"));
    for (const RecordTypeItem& item : kDeviceTypes) deviceTypes->addItem(Q(Text(item.key)), item.mask);
    CZComboBox* serverTypes = combo(IDC_SEARCH_SERVER_TYPES, y, Text("rectype"));
    for (const RecordTypeItem& item : kServerTypes) serverTypes->addItem(Q(Text(item.key)), item.mask);
    y += kRowStep + 6;

    // Today, from 00:00:00 to 23:59:59.
    const QDate today = QDate::currentDate();
    auto picker = [this](QDateTimeEdit* control, int id, int y, const QString& format, const std::wstring& name) {
        CreateControl(control, this, QRect(kFieldX, y, kFieldWidth, kRowHeight), id);
        control->setDisplayFormat(format);
        control->setAccessibleName(Q(name));
        // The picker's own text field takes the focus: it carries the name too.
        if (auto* field = control->findChild<QLineEdit*>()) field->setAccessibleName(Q(name));
    };
    label(IDC_SEARCH_BEGIN_LABEL, y, Text("begin"));
    // The date is read once, while the panel is built, so a panel kept open past midnight keeps
    // its dates until the operator changes them.
    auto* beginDate = new QDateEdit(today, this);
    beginDate->setCalendarPopup(true);
    picker(beginDate, IDC_SEARCH_BEGIN_DATE, y, "yyyy-MM-dd", Text("begin"));
    y += kRowStep;
    picker(new QTimeEdit(QTime(0, 0, 0), this), IDC_SEARCH_BEGIN_TIME, y, "HH:mm:ss", Text("begin_time"));
    y += kRowStep;
    label(IDC_SEARCH_END_LABEL, y, Text("end"));
    auto* endDate = new QDateEdit(today, this);
    endDate->setCalendarPopup(true);
    picker(endDate, IDC_SEARCH_END_DATE, y, "yyyy-MM-dd", Text("end"));
    y += kRowStep;
    picker(new QTimeEdit(QTime(23, 59, 59), this), IDC_SEARCH_END_TIME, y, "HH:mm:ss", Text("end_time"));
    y += kRowStep + 8;
    button(IDC_SEARCH_QUERY, kFieldX, y, Text("query"));

    // Index 1 is the storage server and 0 the device, so version type 0 starts on the server and
    // the others on the device.
    place->setCurrentIndex(m_view.CmsVersionType() == 0 ? 1 : 0);
    // Called by hand because the signals are connected only below. Without it both type lists
    // would start out visible, one over the other.
    OnPlaceChanged();
    connect(place, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { OnPlaceChanged(); });
    connect(server, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { OnServerChanged(); });
}

// Keeps the bare command pointer without owning it, so the command must outlive its use here. Call
// this before SetChannel, which builds its request from both values.
void CVideoDevDlg::SetSession(IZevoCommand* command, const char* sessionId) {
    m_command = command;
    m_sessionId = TextOrEmpty(sessionId);
}

// Changes only what can be used and seen. The server and group lists keep their items while
// disabled, so switching back to the server needs no new request.
void CVideoDevDlg::OnPlaceChanged() {
    const bool onServer = Item<QComboBox>(this, IDC_SEARCH_PLACE)->currentData().toInt() == kStoreOnServer;
    GetDlgItem(this, IDC_SEARCH_SERVER)->setEnabled(onServer);
    GetDlgItem(this, IDC_SEARCH_GROUP)->setEnabled(onServer);
    GetDlgItem(this, IDC_SEARCH_DEVICE_TYPES)->setVisible(!onServer);
    GetDlgItem(this, IDC_SEARCH_SERVER_TYPES)->setVisible(onServer);
}

// Clears first, so an index outside the server list leaves the groups empty, which OnQuery takes
// as no server chosen.
void CVideoDevDlg::FillGroups(int serverIndex) {
    auto* groups = Item<QComboBox>(this, IDC_SEARCH_GROUP);
    groups->clear();
    if (serverIndex < 0 || serverIndex >= ServerCount(m_servers)) return;
    const std::wstring groupText = Text("hdgroup");
    int number = 0;
    for (const std::string& id : HardDiskGroups(m_servers.entries[serverIndex])) {
        // The default group takes no number, since the counter moves only in the other branch: ids
        // "-1", "a", "b" show as the default text, then the group text with -1 and with -2. The
        // real id travels as item data.
        const QString text = id == "-1" ? Q(Text("defaulthd")) : Q(groupText) + "-" + QString::number(++number);
        groups->addItem(text, QString::fromStdString(id));
    }
    groups->setCurrentIndex(0);
}

// The item data is the server's index in m_servers, as SetChannel stored it.
void CVideoDevDlg::OnServerChanged() { FillGroups(Item<QComboBox>(this, IDC_SEARCH_SERVER)->currentData().toInt()); }

// Takes the nodes by value, so they stay unchanged through the wait below. The old lists are
// emptied first, then the servers are requested, and the combos are filled only on success. On
// failure both lists stay empty and a message is shown.
void CVideoDevDlg::SetChannel(NodeInfo device, NodeInfo channel) {
    auto* servers = Item<QComboBox>(this, IDC_SEARCH_SERVER);
    {
        // Without the blocker, clear() would run OnServerChanged. An empty combo's data reads as
        // 0, so the groups would be filled again from the previous channel's first server.
        const QSignalBlocker quiet(servers);
        servers->clear();
    }
    Item<QComboBox>(this, IDC_SEARCH_GROUP)->clear();
    Item<CZEdit>(this, IDC_SEARCH_DEVICE_NAME)
        ->setText(QString::fromStdString(TextFromField(device.name, sizeof device.name)));
    Item<CZEdit>(this, IDC_SEARCH_CHANNEL_NAME)
        ->setText(QString::fromStdString(TextFromField(channel.name, sizeof channel.name)));
    Item<CZEdit>(this, IDC_SEARCH_DEVICE_ID)
        ->setText(QString::fromStdString(TextFromField(device.id, sizeof device.id)));
    m_deviceOnline = device.state;
    m_play = ChannelPlayRequest(device, channel);

    m_servers = ZGuMssList{};
    // Stays as the result when no device object can be had, so that case ends in the same error
    // message as a failed request.
    int result = -8001;
    // The request's own device object: the panel may close, or ask for another channel, during the wait.
    if (const DeviceConfigPtr config =
            DeviceConfigFor({m_command, TextFromField(m_play.deviceId, sizeof m_play.deviceId),
                             TextFromField(m_play.domainId, sizeof m_play.domainId), m_sessionId})) {
        // The wait runs other events, which may close this panel: the answer
        // goes to a local list first.
        const QPointer<CVideoDevDlg> self(this);
        ZGuMssList servers{};
        {
            CWaitCursor wait;
            result = config->GetGuMss(m_play.channelId, m_play.domainId, m_play.domainRoute, &servers);
        }
        // The pointer turns null when the panel is destroyed during the wait. From then on neither
        // members nor child controls may be touched.
        if (!self) return;
        m_servers = servers;
    }
    if (result != 0) {
        // Drops whatever a failed request may have written, so m_servers agrees with the empty
        // combo.
        m_servers = ZGuMssList{};
        ShowMessage(ResultCodeText(m_view.Language(), result), MB_ICONHAND);
        return;
    }
    {
        // The first item added to an empty combo becomes current and would signal at once. With
        // signals held back, the groups are filled just once, by the call at the end.
        const QSignalBlocker quiet(servers);
        for (int i = 0; i < ServerCount(m_servers); ++i) {
            const ZMssEntry& entry = m_servers.entries[i];
            servers->addItem(QString::fromStdString(TextFromField(entry.name, sizeof entry.name)), i);
        }
        servers->setCurrentIndex(servers->count() > 0 ? 0 : -1);
    }
    // Needed because the change of server was silent. With no servers, index 0 is already out of
    // range and the group list stays empty.
    FillGroups(0);
}

// Collects the controls into plain choices and leaves the checking to BuildSearchQuery. Nothing
// reaches the target unless that check passes.
void CVideoDevDlg::OnQuery() {
    SearchChoices choices;
    choices.channelId = TextFromField(m_play.channelId, sizeof m_play.channelId);
    choices.storePlace = Item<QComboBox>(this, IDC_SEARCH_PLACE)->currentData().toInt();
    choices.deviceOnline = m_deviceOnline != 0;
    auto* servers = Item<QComboBox>(this, IDC_SEARCH_SERVER);
    auto* groups = Item<QComboBox>(this, IDC_SEARCH_GROUP);
    const int serverIndex = servers->currentData().toInt();
    // The counts are tested too, because an empty combo also reads as index 0. When the test
    // fails, the server and group ids keep their default values.
    if (servers->count() > 0 && groups->count() > 0 && serverIndex >= 0 && serverIndex < ServerCount(m_servers)) {
        const ZMssEntry& entry = m_servers.entries[serverIndex];
        choices.serverId = TextFromField(entry.id, sizeof entry.id);
        choices.groupId = groups->currentData().toString().toStdString();
    }
    // The hidden list keeps its own selection, so the mask has to come from the list that belongs
    // to the chosen place.
    const int typeList = choices.storePlace == kStoreOnServer ? IDC_SEARCH_SERVER_TYPES : IDC_SEARCH_DEVICE_TYPES;
    choices.recordType = Item<QComboBox>(this, typeList)->currentData().toInt();
    choices.begin = PickedFields(Item<QDateEdit>(this, IDC_SEARCH_BEGIN_DATE)->date(),
                                 Item<QTimeEdit>(this, IDC_SEARCH_BEGIN_TIME)->time());
    choices.end = PickedFields(Item<QDateEdit>(this, IDC_SEARCH_END_DATE)->date(),
                               Item<QTimeEdit>(this, IDC_SEARCH_END_TIME)->time());
    choices.deviceName = Item<CZEdit>(this, IDC_SEARCH_DEVICE_NAME)->text().toStdString();
    choices.channelName = Item<CZEdit>(this, IDC_SEARCH_CHANNEL_NAME)->text().toStdString();

    ZStoreLogQuery query{};
    const SearchCheck check = BuildSearchQuery(choices, query);
    if (!check.Ok()) {
        // The check supplies a text key and a number; the number is put into the translated text.
        ShowMessage(FillTemplate(Text(check.messageKey.c_str()), {}, {check.number}), MB_ICONASTERISK);
    } else if (m_target) {
        // The play request goes along with the query, so the target has the channel's details as
        // SetChannel built them.
        m_target->StartQuery(query, m_play);
    }
    // The device tree window is closed in either case, also after a failed check.
    m_view.ShowDeviceTreePopup(false);
}

void CVideoDevDlg::ShowMessage(const std::wstring& text, UINT type) {
    IZLanguage* language = m_view.Language();
    // The caption comes from the "public" section, so Text(), which reads "history", cannot supply
    // it.
    const std::wstring caption = language ? language->GetText(L"public", L"p_prompt") : std::wstring();
    m_view.ShowMessageBox(this, text, caption, type);
}

LRESULT CVideoDevDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDC_SEARCH_SELECT:
            m_view.ShowDeviceTreePopup(true);
            return 0;
        case IDC_SEARCH_QUERY:
            OnQuery();
            return 0;
        // Other commands need nothing here: changes of place and server arrive through the signals
        // connected in BuildControls.
        default:
            return 0;
        }
    }
    // Answers 1 when lParam is zero and 0 for any other value.
    if (msg == WM_CHECKBOX_CLICKED) return lParam == 0 ? 1 : 0;
    return 0;
}

// The face is filled first, since the borders are drawn over it. The right one starts its own
// width in from the edge: a border of 4 pixels on a panel of 250 begins at 246.
void CVideoDevDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Palette::kSearchPanelFace));
    TileDown(painter, m_leftBorder, 0, 0, height());
    TileDown(painter, m_rightBorder, width() - m_rightBorder.width(), 0, height());
}
