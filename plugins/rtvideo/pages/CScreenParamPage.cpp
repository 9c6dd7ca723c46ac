/*
 * Shows one device value as a choice in a combo box. Loading and applying both go through the base
 * page's record helpers with the same field binding, so list and record stay tied in one place.
 * The items are added before the first load, which looks for the reported index among them.
 */
#include "plugins/rtvideo/pages/CScreenParamPage.h"

#include "controls/CZComboBox.h"
#include "device/config/ConfigTables.h"
#include "pages/PageRows.h"
#include "platform/ui/DialogItems.h"

const char* const kScreenResolutions[18] = {
    "800 × 600",  "1024 × 768", "1152 × 864",  "1280 × 600",  "1280 × 720",  "1280 × 768",
    "1280 × 800", "1280 × 960", "1280 × 1024", "1360 × 768",  "1366 × 768",  "1440 × 900",
    "1680 × 900", "1680 × 900", "1680 × 1050", "1920 × 1080", "1920 × 1200", "2560 × 1600",
};

namespace {

constexpr int IDS_RESOLUTION = 2112;

const FieldBindings& ResolutionBindings() {
    static const FieldBindings bindings{
        {WireField(kResolutionFields, "resolution"), CScreenParamPage::kResolutionListId, ControlKind::ComboByData}};
    return bindings;
}

// The page binds the device-configuration object with an empty PU id: the
// channel's GU id addresses its requests.
PageTarget AttachTarget(const PageTarget& channel) {
    return PageTarget{std::string(), channel.domainId, channel.route};
}

}  // namespace

// The base is initialised before m_model, so AttachTarget reads channel while it is still whole;
// only then is it moved into the model.
CScreenParamPage::CScreenParamPage(IParamPageContext& context, PageTarget channel, QWidget* parent)
    : CParamPage(kTemplateId, context, AttachTarget(channel), parent),
      m_model(context.DeviceConfig(), std::move(channel),
              {&IDeviceConfig::GetVideoCfg, &IZVideoCfg::GetResolutionInfo, &IZVideoCfg::SetResolutionInfo}) {
    resize(400, PageRows::kMargin * 2 + PageRows::kRowHeight);
}

BOOL CScreenParamPage::OnInitDialog() {
    CParamPage::OnInitDialog();
    PageRows rows(this, 130);
    CZComboBox* list = rows.Combo(IDS_RESOLUTION, kResolutionListId);
    // The item's data is its index, which keeps the two equal texts apart.
    for (int index = 0; index < 18; ++index) list->addItem(QString::fromUtf8(kScreenResolutions[index]), index);
    // Qt selects the first item added to an empty list; clearing that keeps 800 × 600 from passing
    // for the device's value before the load.
    list->setCurrentIndex(-1);
    SetLabelTexts({{IDS_RESOLUTION, L"resolution"}});
    rows.NameControlsAfterLabels();
    ShareComboArrows();
    LoadParams();
    return TRUE;
}

PageLoad CScreenParamPage::LoadParams() { return LoadRecord(m_model, ResolutionBindings(), L"get_src_resolution"); }

BOOL CScreenParamPage::ApplyPage() { return ApplyRecord(m_model, ResolutionBindings(), L"set_src_resolution"); }
