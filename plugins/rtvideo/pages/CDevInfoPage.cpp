/*
 * Lists what a device reports about itself, driven by one table. Each row of kInfoRows yields a
 * label, a read-only edit and a field binding, and the number of rows sets the page height.
 * OnInitDialog creates the controls, sets the texts and names, then loads the record into the
 * edits.
 */
#include "plugins/rtvideo/pages/CDevInfoPage.h"

#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "device/config/ConfigTables.h"
#include "platform/ui/DialogItems.h"

namespace {

// A new row needs no other change in the page code, but its element must name an entry of
// kDeviceInfoFields and its two ids must be unused on the page.
struct InfoRow {
    const char* element;  // the wire field
    int editId;
    int labelId;
    const wchar_t* key;  // section "realtime"
};

// In the order the page shows them.
const InfoRow kInfoRows[] = {
    {"manuInfo", 2082, 2125, L"manu_info"},  {"releaseDate", 2086, 2127, L"release_date"},
    {"devVersion", 2090, 2128, L"dev_ver"},  {"puType", 2097, 2130, L"dev_type"},
    {"puSubType", 2099, 2131, L"sub_type"},  {"hwVersion", 2094, 2129, L"hard_ver"},
    {"channelNum", 2101, 2132, L"chan_num"}, {"diNum", 2103, 2133, L"input_num"},
    {"doNum", 2105, 2134, L"output_num"},    {"RS485Num", 2107, 2135, L"RS485_num"},
    {"RS232Num", 2109, 2136, L"RS232_num"},
};

const FieldBindings& InfoBindings() {
    // The lambda runs once, on the first call, and the finished list serves later pages as well.
    static const FieldBindings bindings = [] {
        FieldBindings rows;
        for (const InfoRow& row : kInfoRows)
            rows.push_back({WireField(kDeviceInfoFields, row.element), row.editId, ControlKind::Edit});
        return rows;
    }();
    return bindings;
}

constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 150;
constexpr int kTop = 14;
constexpr int kRowHeight = 28;
constexpr int kLabelWidth = 130;
constexpr int kEditWidth = 260;
constexpr int kControlHeight = 22;

}  // namespace

// The model gets a read call and no write call. The base uses target before m_model moves it.
CDevInfoPage::CDevInfoPage(IParamPageContext& context, PageTarget target, QWidget* parent)
    : CParamPage(kTemplateId, context, target, parent),
      m_model(context.DeviceConfig(), std::move(target), {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetDeviceInfo}) {
    // With 11 rows the height is 14 * 2 + 28 * 11 = 336, and the width is 150 + 260 + 16 = 426.
    resize(kEditLeft + kEditWidth + kLabelLeft, kTop * 2 + kRowHeight * static_cast<int>(std::size(kInfoRows)));
}

BOOL CDevInfoPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    CreateControls();
    std::vector<PageLabel> labels;
    for (const InfoRow& row : kInfoRows) labels.push_back({row.labelId, row.key});
    SetLabelTexts(labels);
    // Each read-only edit is named after its label, so assistive tools read both together.
    for (const InfoRow& row : kInfoRows)
        GetDlgItem(this, row.editId)->setAccessibleName(GetDlgItem(this, row.labelId)->accessibleName());
    LoadParams();
    return TRUE;
}

// The null text key is what keeps a failed load silent.
PageLoad CDevInfoPage::LoadParams() { return LoadRecord(m_model, InfoBindings(), nullptr); }

void CDevInfoPage::CreateControls() {
    int top = kTop;
    for (const InfoRow& row : kInfoRows) {
        auto* label = new CZTransStatic(this);
        SetDlgCtrlID(label, row.labelId);
        // Three pixels down and six less in height centre the 16 pixel label on its 22 pixel edit.
        label->setGeometry(kLabelLeft, top + 3, kLabelWidth, kControlHeight - 6);
        auto* edit = new CZEdit(this);
        SetDlgCtrlID(edit, row.editId);
        edit->setReadOnly(true);
        edit->setGeometry(kEditLeft, top, kEditWidth, kControlHeight);
        top += kRowHeight;
    }
}
