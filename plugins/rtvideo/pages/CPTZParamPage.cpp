/*
 * Shows six serial and protocol settings of one channel as combo boxes and writes them back
 * through a parameter model. One row table drives the controls, their labels and the bindings
 * between combos and record fields, so a new setting starts with a row there and a list filled in
 * OnInitDialog. The lists are filled before LoadParams runs, because the bindings select entries
 * by their data value. ApplyPage uses the same bindings in the other direction.
 */
#include "plugins/rtvideo/pages/CPTZParamPage.h"

#include "controls/CZComboBox.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/pages/VideoPageControls.h"

namespace {

constexpr int IDC_PTZ_BAUD = 2029;
constexpr int IDC_PTZ_DATABIT = 2039;
constexpr int IDC_PTZ_STOPBIT = 2031;
constexpr int IDC_PTZ_VERIFY = 2032;
constexpr int IDC_PTZ_PROTOCOL = 2030;
constexpr int IDC_PTZ_ADDRESS = 2037;

// Ties a record field, found by its element name, to its combo, its label and the label's language
// key.
struct PtzRow {
    const char* element;
    int comboId;
    int labelId;
    const wchar_t* key;
};
// In the order the page shows them (the record's order).
const PtzRow kPtzRows[] = {
    {"baudRate", IDC_PTZ_BAUD, 2109, L"Serial_baudrate"},  {"dataBit", IDC_PTZ_DATABIT, 2110, L"Serial_databit"},
    {"stopBit", IDC_PTZ_STOPBIT, 2111, L"Serial_Stopbit"}, {"verify", IDC_PTZ_VERIFY, 2112, L"Serial_verify"},
    {"ptzProt", IDC_PTZ_PROTOCOL, 2149, L"PTZ_protocol"},  {"ptzAddr", IDC_PTZ_ADDRESS, 2150, L"PTZ_addres"},
};

// Built on the first call and shared by every page afterwards. It holds no page's state, only
// field descriptions and control ids.
const FieldBindings& PtzBindings() {
    static const FieldBindings bindings = [] {
        FieldBindings rows;
        for (const PtzRow& row : kPtzRows)
            rows.push_back({WireField(kPtzFields, row.element), row.comboId, ControlKind::ComboByData});
        return rows;
    }();
    return bindings;
}

ValueItems BaudItems() {
    ValueItems items;
    for (int baud : {50, 75, 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800})
        items.push_back({std::to_wstring(baud), baud});
    // Kept out of the loop because its text differs from its value: the list shows 115.2K, the
    // record gets 115200.
    items.push_back({L"115.2K", 115200});
    return items;
}

constexpr int kPtzLabelLeft = 16;
constexpr int kPtzComboLeft = 150;
constexpr int kPtzTop = 16;
constexpr int kPtzRowHeight = 32;
constexpr int kPtzLabelWidth = 130;
constexpr int kPtzComboWidth = 160;
constexpr int kPtzControlHeight = 22;

}  // namespace

// The two targets differ: the base is bound to the sheet's object, while the model's requests name
// the channel. The three member pointers tell the model how to obtain the interface and which
// calls read and write the record.
CPTZParamPage::CPTZParamPage(IParamPageContext& context, PageTarget page, PageTarget channel, QWidget* parent)
    : CParamPage(kTemplateId, context, std::move(page), parent),
      m_model(context.DeviceConfig(), std::move(channel),
              {&IDeviceConfig::GetPTZCfg, &IPTZCfg::GetPTZParameter, &IPTZCfg::SetPTZParameter}) {
    // With six rows this gives 326 by 224: 150 + 160 + 16 across, and two margins of 16 plus 6
    // rows of 32 down.
    resize(kPtzComboLeft + kPtzComboWidth + kPtzLabelLeft,
           kPtzTop * 2 + kPtzRowHeight * static_cast<int>(std::size(kPtzRows)));
}

BOOL CPTZParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    std::vector<PageLabel> labels;
    for (const PtzRow& row : kPtzRows) labels.push_back({row.labelId, row.key});
    SetLabelTexts(labels);
    // Needs the label texts set just above, as each combo takes its accessible name from its
    // label.
    for (const PtzRow& row : kPtzRows)
        GetDlgItem(this, row.comboId)->setAccessibleName(GetDlgItem(this, row.labelId)->accessibleName());
    ShareComboArrows();

    auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(this, id)); };
    FillComboItems(combo(IDC_PTZ_BAUD), BaudItems());
    FillComboItems(combo(IDC_PTZ_DATABIT), NumberItems(5, 8));
    FillComboItems(combo(IDC_PTZ_STOPBIT), NumberItems(1, 2));
    FillComboItems(combo(IDC_PTZ_VERIFY), {{Text(L"realtime", L"Serial_verify_0"), 0},
                                           {Text(L"realtime", L"Serial_verify_1"), 1},
                                           {Text(L"realtime", L"Serial_verify_2"), 2}});
    FillComboItems(combo(IDC_PTZ_PROTOCOL), {{L"PelcoD", 0}, {L"PelcoP", 1}});
    FillComboItems(combo(IDC_PTZ_ADDRESS), NumberItems(0, 255));
    // Clears the selection before the load, so that a list's first entry, such as 50 baud, cannot
    // pass for something the device reported.
    for (const PtzRow& row : kPtzRows) combo(row.comboId)->setCurrentIndex(-1);
    LoadParams();
    return TRUE;
}

PageLoad CPTZParamPage::LoadParams() {
    const PageLoad result = LoadRecord(m_model, PtzBindings(), L"PTZ_param_get");
    // Done only after a successful load, when Stored() holds the device's record. A value missing
    // from its list, such as 14400 baud, is written as plain decimal text.
    if (result == PageLoad::Loaded)
        KeepDeviceValues(this, PtzBindings(), &m_model.Stored(), [](int, int value) { return std::to_wstring(value); });
    return result;
}

BOOL CPTZParamPage::ApplyPage() { return ApplyRecord(m_model, PtzBindings(), L"PTZ_param_set"); }

void CPTZParamPage::CreateControls() {
    int top = kPtzTop;
    for (const PtzRow& row : kPtzRows) {
        auto* label = new CZTransStatic(this);
        SetDlgCtrlID(label, row.labelId);
        // The label is 16 high and starts 3 lower, which centres it on its combo of 22. The rows
        // start at 16, 48, 80 and so on to 176.
        label->setGeometry(kPtzLabelLeft, top + 3, kPtzLabelWidth, kPtzControlHeight - 6);
        auto* combo = new CZComboBox(this);
        SetDlgCtrlID(combo, row.comboId);
        combo->setGeometry(kPtzComboLeft, top, kPtzComboWidth, kPtzControlHeight);
        top += kPtzRowHeight;
    }
}
