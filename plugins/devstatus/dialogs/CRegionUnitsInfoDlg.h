#pragma once
// The contact record of an area, read-only: its name, contact, phone,
// address, description and number of cameras. Closed only with the caption's
// close button. When the record could not be read the fields stay empty and
// a line says so. The record is read before the dialog opens: nothing waits
// for the CMS inside it.
#include "controls/CZPublicDlg.h"
#include "language/IZLanguage.h"
#include "plugins/devstatus/models/RegionRecords.h"
#include "xml/ZXmlPtr.h"

class CRegionUnitsInfoDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 14001;
    static constexpr int kNameEditId = 14001;
    static constexpr int kUserEditId = 14002;
    static constexpr int kPhoneEditId = 14003;
    static constexpr int kAddressEditId = 14004;
    static constexpr int kDescriptionEditId = 14005;
    static constexpr int kCameraEditId = 14006;
    static constexpr int kFailureLabelId = 14013;

    // `result` is what CDevStatusConfig::GetAreaInfo answered for `units`.
    CRegionUnitsInfoDlg(const AreaUnits& units, int result, QWidget* parent);

    bool OnInitDialog() override;

private:
    std::wstring Text(const char* key) const;

    AreaUnits m_units;
    ZXmlPtr<IZLanguage> m_language;
    int m_result = 0;
};
