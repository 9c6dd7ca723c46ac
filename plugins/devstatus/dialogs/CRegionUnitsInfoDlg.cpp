/*
 * Builds the read-only contact form of an area. The constructor only stores a copy of the record
 * and the result of reading it; OnInitDialog then hides the OK and Cancel buttons and creates a
 * label and a field for each entry of one row table. A result other than kAreaInfoRead adds a
 * failure line below the rows.
 */
#include "plugins/devstatus/dialogs/CRegionUnitsInfoDlg.h"

#include <QPlainTextEdit>

#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "plugins/devstatus/models/CDevStatusConfig.h"

namespace {
QString AsQString(const std::wstring& text) { return QString::fromStdWString(text); }
QString Utf8AsQString(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

CRegionUnitsInfoDlg::CRegionUnitsInfoDlg(const AreaUnits& units, int result, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_units(units), m_language(ZevoCreateLanguage()), m_result(result) {}

// Without a language object the text is empty, so the dialog still opens, only without its
// wording.
std::wstring CRegionUnitsInfoDlg::Text(const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA("DevStatus", key)) : std::wstring();
}

bool CRegionUnitsInfoDlg::OnInitDialog() {
    SetClientSize(440, 300);
    CZPublicDlg::OnInitDialog();
    SetCaptionText(AsQString(Text("region_units")));
    setAccessibleName(AsQString(Text("region_units")));
    OkButton().setVisible(false);
    CancelButton().setVisible(false);

    const AreaUnits& units = m_units;
    // The camera count is a number, and a 0 would look like an area without cameras, so it is
    // shown only after a successful read.
    const bool read = m_result == kAreaInfoRead;
    const QRect client = GetClientArea();
    const int left = client.left() + 12;
    const int top = client.top() + 14;
    // y counts from `top`. The description starts at 170 and is 76 high, so it ends at 246, and
    // the failure line at 252 stays clear of it; a taller row has to move that line too.
    const struct {
        int editId;
        int labelId;
        const char* key;
        QString value;
        int y;
        int height;
    } rows[] = {
        {kNameEditId, 14007, "region_name", Utf8AsQString(units.areaName), 0, 24},
        {kCameraEditId, 14012, "region_camera", read ? QString::number(units.cameraCount) : QString(), 34, 24},
        {kUserEditId, 14008, "region_user", Utf8AsQString(units.userName), 68, 24},
        {kPhoneEditId, 14009, "region_phone", Utf8AsQString(units.userPhone), 102, 24},
        {kAddressEditId, 14010, "region_addr", Utf8AsQString(units.userAddress), 136, 24},
        {kDescriptionEditId, 14011, "region_desc", Utf8AsQString(units.description), 170, 76},
    };
    for (const auto& row : rows) {
        auto* label = new CZTransStatic(this);
        CreateControl(label, this, QRect(left, top + row.y + 3, 110, 20), row.labelId);
        label->SetWindowText(AsQString(Text(row.key)));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QRect place(left + 120, top + row.y, 290, row.height);
        // Only the description gets a multi-line editor; its row is 76 high where the others are
        // 24.
        if (row.editId == kDescriptionEditId) {
            auto* field = new QPlainTextEdit(this);
            CreateControl(field, this, place, row.editId);
            field->setPlainText(row.value);
            field->setReadOnly(true);
            field->setAccessibleName(AsQString(Text(row.key)));
        } else {
            auto* field = new CZEdit(this);
            CreateControl(field, this, place, row.editId);
            field->setText(row.value);
            field->setReadOnly(true);
            field->setAccessibleName(AsQString(Text(row.key)));
        }
    }
    if (!read) {
        auto* failure = new CZTransStatic(this);
        CreateControl(failure, this, QRect(left, top + 252, 410, 20), kFailureLabelId);
        failure->SetWindowText(AsQString(Text("info_failed")));
    }
    return true;
}
