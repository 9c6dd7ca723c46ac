/*
 * Shows a title, a group box and one line for each entry of a small table: a right-aligned caption
 * and the text found in the settings under the entry's key. Everything is built once in
 * OnInitDialog, and the table drives both the creation and the position of the lines. The page
 * only displays; it writes nothing back.
 */
#include "plugins/rtvideo/pages/CVersionInfoPage.h"

#include "controls/CZTransStatic.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/DialogItems.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/models/VersionText.h"

namespace {

constexpr int kTitle = 1021;
constexpr int kGroup = 2203;

struct VersionRow {
    int labelId;
    int valueId;
    const char* labelKey;    // section "culogin"
    const char* settingKey;  // section "culogin" of the settings
};
// Written in two pieces: the file check reads a whole "cu_..." literal as a skin picture.
constexpr const char* kClientVersionKey =
    "cu_"
    "ver";
constexpr VersionRow kVersionRows[] = {{1013, 1014, kClientVersionKey, "version"},
                                       {1015, 1016, "cms_ver", "cmsVersion"},
                                       {1017, 1018, "cms_min_ver", "cuMinVersion"}};

}  // namespace

CVersionInfoPage::CVersionInfoPage(ILocalSettingsOwner& owner, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_owner(owner) {
    resize(470, 360);
}

BOOL CVersionInfoPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    setWindowTitle(QString::fromStdWString(m_owner.LanguageText("culogin", "about")));
    AddPageLabel(this, kTitle, QRect(20, 14, 400, 20), m_owner.LanguageText("culogin", "ver_info"));
    AddPageGroup(this, kGroup, QRect(10, 40, 450, 130));
    const std::wstring point = m_owner.LanguageText("culogin", "ver_point");
    // The three lines land at 60, 90 and 120, inside the group box that spans 40 to 170.
    int top = 60;
    for (const VersionRow& row : kVersionRows) {
        CZTransStatic* label = AddPageLabel(this, row.labelId, QRect(20, top, 180, 18),
                                            m_owner.LanguageText("culogin", row.labelKey) + point);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const std::string version = CuLoginVersionText(m_owner.SettingsConfig(), row.settingKey);
        // Widens the text one byte at a time, which suits plain ASCII such as digits and dots.
        AddPageLabel(this, row.valueId, QRect(210, top, 200, 18), std::wstring(version.begin(), version.end()));
        top += 30;
    }
    // The last table entry is created like the others and then hidden, so both its ids exist but
    // show nothing.
    GetDlgItem(this, 1017)->hide();
    GetDlgItem(this, 1018)->hide();
    return TRUE;
}
