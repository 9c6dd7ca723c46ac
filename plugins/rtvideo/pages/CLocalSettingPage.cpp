/*
 * Builds the recording and snapshot form, fills it from the owner's configuration and writes it
 * back on apply. The controls are not kept as members: each method finds them again by dialog id,
 * so OnInitDialog has to run before the others. One edit serves both cut modes, and
 * OnCutModeChanged swaps its label, unit, length and value when the mode changes. The owner
 * supplies both the texts and the configuration and has to outlive the page.
 */
#include "plugins/rtvideo/pages/CLocalSettingPage.h"

#include <QComboBox>
#include <QFileDialog>

#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "pages/SettingsPageControls.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/FileSettingsModel.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"

namespace {

// The casts below rest on these ids: GetDlgItem's result is cast to a fixed control class without
// a check, so an id has to stay with the kind of control created for it.
enum : int {
    kPhotoGroup = 2038,
    kPhotoLabel = 2052,
    kPhotoPath = 2055,
    kPhotoBrowse = 2059,
    kPhotoFormatLabel = 2057,
    kPhotoFormat = 2176,
    kRecordGroup = 2039,
    kRecordLabel = 2042,
    kRecordPath = 2046,
    kRecordBrowse = 2049,
    kFormatLabel = 2054,
    kFormat = 2175,
    kFormatNote = 2056,
    kCutLabel = 2053,
    kCutMode = 2172,
    kLimitLabel = 2173,
    kLimit = 2080,
    kLimitUnit = 2174,
};

}  // namespace

CLocalSettingPage::CLocalSettingPage(ILocalSettingsOwner& owner, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_owner(owner) {
    resize(470, 360);
}

std::wstring CLocalSettingPage::Text(const char* key) { return m_owner.LanguageText("realtime", key); }

BOOL CLocalSettingPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    AddPageGroup(this, kPhotoGroup, QRect(10, 8, 450, 100));
    AddPageLabel(this, kPhotoLabel, QRect(20, 33, 110, 18), Text("photo_path"));
    AddPageEdit(this, kPhotoPath, QRect(135, 30, 270, 22), Text("photo_path"), 1024, false);
    AddPageButton(this, kPhotoBrowse, QRect(412, 30, 36, 22), L"...", Text("photo_path") + L" ...");
    AddPageLabel(this, kPhotoFormatLabel, QRect(20, 68, 110, 18), Text("photo_format"));
    AddPageCombo(this, kPhotoFormat, QRect(135, 65, 120, 22), Text("photo_format"), {{L"BMP", 0}, {L"JPEG", 1}});

    AddPageGroup(this, kRecordGroup, QRect(10, 118, 450, 200));
    AddPageLabel(this, kRecordLabel, QRect(20, 143, 110, 18), Text("rec_path"));
    AddPageEdit(this, kRecordPath, QRect(135, 140, 270, 22), Text("rec_path"), 1024, false);
    AddPageButton(this, kRecordBrowse, QRect(412, 140, 36, 22), L"...", Text("rec_path") + L" ...");
    AddPageLabel(this, kFormatLabel, QRect(20, 178, 110, 18), Text("file_format"));
    // AVI stands first but has the value 1, so this box is selected and read by value, not by
    // index. The cut mode box below works by index, so its rows have to stand at the positions
    // kCutBySize and kCutByTime name.
    AddPageCombo(this, kFormat, QRect(135, 175, 120, 22), Text("file_format"), {{L"AVI", 1}, {L"MKV", 0}});
    AddPageLabel(this, kFormatNote, QRect(265, 178, 190, 18), Text("fformat_desc"));
    AddPageLabel(this, kCutLabel, QRect(20, 213, 110, 18), Text("rec_sizetype"));
    AddPageCombo(this, kCutMode, QRect(135, 210, 120, 22), Text("rec_sizetype"),
                 {{Text("rec_cbsize"), kCutBySize}, {Text("rec_cbtime"), kCutByTime}});
    AddPageLabel(this, kLimitLabel, QRect(20, 248, 110, 18), std::wstring());
    AddPageEdit(this, kLimit, QRect(135, 245, 60, 22), std::wstring(), 3, true);
    AddPageLabel(this, kLimitUnit, QRect(200, 248, 100, 18), std::wstring());

    const FileSettings settings = LoadFileSettings(m_owner.SettingsConfig());
    static_cast<CZEdit*>(GetDlgItem(this, kRecordPath))->setText(QString::fromStdString(settings.recordFolder));
    static_cast<CZEdit*>(GetDlgItem(this, kPhotoPath))->setText(QString::fromStdString(settings.photoFolder));
    static_cast<QComboBox*>(GetDlgItem(this, kCutMode))->setCurrentIndex(settings.cutMode);
    SelectComboValue(this, kFormat, settings.fileFormat);
    SelectComboValue(this, kPhotoFormat, settings.photoFormat);
    // Called by hand and before the connect, so the limit row is filled even when the stored mode
    // is the index already selected, in which case Qt sends no signal.
    OnCutModeChanged();
    connect(static_cast<QComboBox*>(GetDlgItem(this, kCutMode)), QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, [this](int) { OnCutModeChanged(); });
    return TRUE;
}

void CLocalSettingPage::OnCutModeChanged() {
    // An index other than kCutByTime counts as cut by size, including Qt's -1 for no selection.
    const int mode =
        static_cast<QComboBox*>(GetDlgItem(this, kCutMode))->currentIndex() == kCutByTime ? kCutByTime : kCutBySize;
    const std::wstring label = Text(mode == kCutBySize ? "rec_filesize" : "rec_filetime");
    static_cast<CZTransStatic*>(GetDlgItem(this, kLimitLabel))->SetWindowText(QString::fromStdWString(label));
    static_cast<CZTransStatic*>(GetDlgItem(this, kLimitUnit))
        ->SetWindowText(QString::fromStdWString(mode == kCutBySize ? Text("rec_sizeunit")
                                                                   : m_owner.LanguageText("public", "p_min")));
    auto* limit = static_cast<CZEdit*>(GetDlgItem(this, kLimit));
    // The length goes first so the stored limit meets the new mode's length. The text comes from
    // the configuration, so a value typed but not applied is lost when the mode changes.
    limit->SetLimitText(static_cast<UINT>(LimitEditLength(mode)));
    limit->setText(QString::fromStdString(StoredLimitText(m_owner.SettingsConfig(), mode)));
    limit->setAccessibleName(QString::fromStdWString(label));
}

void CLocalSettingPage::BrowseFolder(int editId) {
    auto* edit = static_cast<CZEdit*>(GetDlgItem(this, editId));
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), edit->text());
    // A cancelled dialog returns an empty string, and the path stays as it was.
    if (!folder.isEmpty()) edit->setText(folder);
}

LRESULT CLocalSettingPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id == kRecordBrowse || id == kPhotoBrowse) {
            BrowseFolder(id == kRecordBrowse ? kRecordPath : kPhotoPath);
            return 0;
        }
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}

// The page holds the limit of the selected mode alone, so the limit handed over belongs to the cut
// mode read beside it.
BOOL CLocalSettingPage::ApplyPage() {
    FileSettings settings;
    settings.recordFolder = EditTextUtf8(this, kRecordPath);
    settings.photoFolder = EditTextUtf8(this, kPhotoPath);
    settings.cutMode = static_cast<QComboBox*>(GetDlgItem(this, kCutMode))->currentIndex();
    settings.limit = EditTextUtf8(this, kLimit);
    settings.fileFormat = ComboValue(this, kFormat);
    settings.photoFormat = ComboValue(this, kPhotoFormat);
    ApplyFileSettings(m_owner.SettingsConfig(), settings);
    return TRUE;
}
