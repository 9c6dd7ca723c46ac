/*
 * Adapts the shared area page to the privacy-area record: the constructor names the calls that
 * read and write it and the member that holds the area count. The page adds one enable box of its
 * own, and the base class handles the areas.
 */
#include "plugins/rtvideo/pages/CHideAreaPage.h"

#include "controls/CZCheckBox.h"
#include "device/config/ConfigTables.h"

namespace {

constexpr int kHideAreaMaxByte = 74;

const FieldBindings& HideBindings() {
    static const FieldBindings bindings = {
        {WireField(kGetHideFields, "hideEnable"), IDC_PAGE_ENABLE, ControlKind::CheckBox},
    };
    return bindings;
}

}  // namespace

CHideAreaPage::CHideAreaPage(IParamPageContext& context, const ZPlayChannelInfo& channel, QWidget* parent)
    : CDetectAreaPage(kTemplateId, context, channel, kEditorId, kHideAreaMaxByte,
                      {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetHideParameter, &IZVideoCfg::SetHideParameter},
                      &HideParameter::hideNum, parent) {}

BOOL CHideAreaPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    auto* enable = new CZCheckBox(this);
    SetDlgCtrlID(enable, IDC_PAGE_ENABLE);
    enable->setGeometry(8, 14, 260, 20);
    SetLabelTexts({{IDC_PAGE_ENABLE, L"enable_hide"}});
    // Comes last because the binding refers to the enable box created above.
    CreateEditorAndLoad(HideBindings(), {2107, 2108, 2143, 2145});
    return TRUE;
}
