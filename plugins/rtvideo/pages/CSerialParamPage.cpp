/*
 * Edits one port's record through five combo boxes. The kind list picks the port, and the other
 * four map by position to fields of m_stored, the last record read or successfully sent. Opening
 * the page fills the lists from the device information and then loads; an apply overlays the
 * selections on a copy of m_stored and sends it if it differs. A disabled kind list means that the
 * device has no port, and both load and apply test for it first.
 */
#include "plugins/rtvideo/pages/CSerialParamPage.h"

#include <cstring>

#include <QComboBox>

#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "device/IDeviceConfig.h"
#include "device/config/IZDevCfg.h"
#include "pages/PageControls.h"
#include "pages/PageRows.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/rtvideo/pages/DevCfgRef.h"

namespace {

constexpr int IDS_SERIAL_KIND = 2108, IDS_SERIAL_BAUD = 2109, IDS_SERIAL_DATA = 2110, IDS_SERIAL_STOP = 2111;
constexpr int IDS_SERIAL_PARITY = 2112;

const std::vector<PageLabel> kSerialLabels = {
    {IDS_SERIAL_KIND, L"Serial_type"},    {IDS_SERIAL_BAUD, L"Serial_baudrate"}, {IDS_SERIAL_DATA, L"Serial_databit"},
    {IDS_SERIAL_STOP, L"Serial_Stopbit"}, {IDS_SERIAL_PARITY, L"Serial_verify"},
};

const int kBaudRates[] = {50, 75, 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200};

// The four setting lists after the kind list, in the record's order.
const int kSettingLists[] = {CSerialParamPage::kBaudListId, CSerialParamPage::kDataBitsListId,
                             CSerialParamPage::kStopBitsListId, CSerialParamPage::kParityListId};

// The field of the i-th setting list.
int32_t* SettingField(SerialParameter& record, int i) {
    int32_t* const fields[] = {&record.baudRate, &record.dataBit, &record.stopBit, &record.verify};
    return fields[i];
}

}  // namespace

CSerialParamPage::CSerialParamPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(target), parent) {
    resize(420, PageRows::kMargin * 2 + PageRows::kRowHeight * 5);
}

BOOL CSerialParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    FillLists();
    ShareComboArrows();
    // The activated signal comes from the user's choice only, so the setCurrentIndex call in
    // FillLists triggers no extra load. A load replaces whatever was chosen but not applied for
    // the previous kind.
    QObject::connect(List(kKindListId), qOverload<int>(&QComboBox::activated), this, [this] {
        CWaitCursor wait;
        LoadParams();
    });
    CWaitCursor wait;
    LoadParams();
    return TRUE;
}

QComboBox* CSerialParamPage::List(int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); }

void CSerialParamPage::FillLists() {
    // When the device information can't be read, known stays false and both kinds are offered.
    // When it is read, the counts decide: RS485Num 0 and RS232Num 1 leave a single item with data
    // 1, which becomes the serialNo of the request.
    DeviceInfo info{};
    bool known = false;
    {
        DevCfgRef devCfg(Context().DeviceConfig());
        known = devCfg.get() && devCfg.get()->GetDeviceInfo(Target().puId.c_str(), Target().domainId.c_str(),
                                                            Target().route.c_str(), &info) == 0;
    }
    QComboBox* kinds = List(kKindListId);
    const bool rs485 = !known || info.RS485Num > 0;
    const bool rs232 = !known || info.RS232Num > 0;
    if (rs485) kinds->addItem(QString::fromStdWString(Text(L"realtime", L"Serial_type_0")), 0);
    if (rs232) kinds->addItem(QString::fromStdWString(Text(L"realtime", L"Serial_type_1")), 1);
    if (kinds->count() > 0)
        kinds->setCurrentIndex(0);
    else
        kinds->setEnabled(false);
    // The data holds the plain number whatever the text says: the item shown as 115.2K stands for
    // 115200.
    for (int rate : kBaudRates)
        List(kBaudListId)->addItem(rate == 115200 ? QString("115.2K") : QString::number(rate), rate);
    for (int bits = 5; bits <= 8; ++bits) List(kDataBitsListId)->addItem(QString::number(bits), bits);
    for (int bits = 1; bits <= 2; ++bits) List(kStopBitsListId)->addItem(QString::number(bits), bits);
    for (int parity = 0; parity <= 2; ++parity)
        List(kParityListId)
            ->addItem(QString::fromStdWString(Text(L"realtime", (L"Serial_verify_" + std::to_wstring(parity)).c_str())),
                      parity);
}

void CSerialParamPage::LoadParams() {
    // Without a port there is no serialNo to ask for, so the setting lists are emptied and locked
    // and no request is made.
    if (!List(kKindListId)->isEnabled()) {
        ShowPageMessage(L"realtime", L"Serial_none");
        for (int id : kSettingLists) {
            List(id)->setCurrentIndex(-1);
            List(id)->setEnabled(false);
        }
        return;
    }
    DevCfgRef devCfg(Context().DeviceConfig());
    if (!devCfg.get()) return;
    m_stored = SerialParameter{};
    // The request names the port by this number, so it is set after the record is cleared and
    // before the call.
    m_stored.serialNo = GetComboSelValue(List(kKindListId), true);
    const int32_t result = devCfg.get()->GetSerialParameter(
        Target().puId.c_str(), m_stored.serialNo, Target().domainId.c_str(), Target().route.c_str(), &m_stored);
    m_loaded = result == 0;
    if (result != 0) {
        // Nothing was read: an apply sends nothing until a read works.
        const int32_t kind = m_stored.serialNo;
        // The record is cleared again in case the failed call wrote part of it; only the chosen
        // kind is kept.
        m_stored = SerialParameter{};
        m_stored.serialNo = kind;
        ShowPageMessage(L"realtime", L"Serial_get");
        for (int id : kSettingLists) List(id)->setCurrentIndex(-1);
        return;
    }
    // A value no item carries (a baud rate of 14400, say) shows no selection
    // and goes back as the device reported it.
    for (int i = 0; i < 4; ++i) ShowComboValue(List(kSettingLists[i]), *SettingField(m_stored, i), true);
}

BOOL CSerialParamPage::ApplyPage() {
    if (!List(kKindListId)->isEnabled()) {
        ShowPageMessage(L"realtime", L"Serial_none");
        return FALSE;
    }
    DevCfgRef devCfg(Context().DeviceConfig());
    if (!devCfg.get()) return TRUE;
    if (!m_loaded) {
        // Choices made over a record never read would overwrite the device's
        // other settings: read again, show it, send nothing this time.
        LoadParams();
        return FALSE;
    }
    // Starting from the stored record carries serialNo and any field without a list over to the
    // request. A list with no selection leaves its field untouched.
    SerialParameter fresh = m_stored;
    for (int i = 0; i < 4; ++i)
        if (List(kSettingLists[i])->currentIndex() >= 0)
            *SettingField(fresh, i) = GetComboSelValue(List(kSettingLists[i]), true);
    // An unchanged record counts as applied without a request.
    if (std::memcmp(&fresh, &m_stored, sizeof fresh) == 0) return TRUE;
    if (devCfg.get()->SetSerialParameter(Target().puId.c_str(), Target().domainId.c_str(), Target().route.c_str(),
                                         &fresh) != 0) {
        ShowPageMessage(L"realtime", L"Serial_set");
        return FALSE;
    }
    // Taken over only after the device accepted it, so a refused change still differs from
    // m_stored and is sent again by the next apply.
    m_stored = fresh;
    return TRUE;
}

void CSerialParamPage::CreateControls() {
    PageRows rows(this);
    rows.Combo(IDS_SERIAL_KIND, kKindListId);
    rows.Combo(IDS_SERIAL_BAUD, kBaudListId);
    rows.Combo(IDS_SERIAL_DATA, kDataBitsListId);
    rows.Combo(IDS_SERIAL_STOP, kStopBitsListId);
    rows.Combo(IDS_SERIAL_PARITY, kParityListId);
    SetLabelTexts(kSerialLabels);
    rows.NameControlsAfterLabels();
}
