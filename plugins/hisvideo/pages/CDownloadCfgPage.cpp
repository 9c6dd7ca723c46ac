/*
 * Builds the download settings page in code, fills it from the configuration and writes it back on
 * Apply. OnInitDialog creates the controls and loads the settings into them; ReadControls later
 * gathers them into a record, which ApplyPage compares with the last one written and then saves.
 * The controls are found by id, so OnInitDialog must have run before ReadControls, ApplyPage or
 * BrowseFolder. Browsing changes only the path box, and nothing the operator enters is stored
 * before Apply.
 */
#include "plugins/hisvideo/pages/CDownloadCfgPage.h"

#include <QFileDialog>
#include <algorithm>

#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZPathEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "language/IZLanguage.h"
#include "pages/SettingsPageControls.h"
#include "palette/RecordSearchPalette.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/models/DownloadSettingsFile.h"

namespace {

// The record holds 219 characters and a terminator.
constexpr size_t kLongestPath = sizeof DownloadSettings::savePath / sizeof DownloadSettings::savePath[0] - 1;

QString PageText(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace

CDownloadCfgPage::CDownloadCfgPage(IHisView& view, const std::string& moduleFolder, QWidget* parent)
    : CZPropertyPage(kTemplateId, parent), m_view(view), m_moduleFolder(moduleFolder) {
    resize(470, 360);
}

std::wstring CDownloadCfgPage::Text(const wchar_t* section, const wchar_t* key) const {
    IZLanguage* language = m_view.Language();
    // Without a language object the texts are empty, and the page is still built.
    return language ? language->GetText(section, key) : std::wstring();
}

BOOL CDownloadCfgPage::OnInitDialog() {
    CZPropertyPage::OnInitDialog();
    auto label = [this](int id, const QRect& rect, const std::wstring& text) {
        CZTransStatic* control = AddPageLabel(this, id, rect, text);
        // Wrapping lets the longer notes use the second line their 36-pixel boxes leave room for.
        control->setWordWrap(true);
        return control;
    };
    auto combo = [this](int id, const QRect& rect, const std::wstring& name) {
        return AddPageArrowCombo(this, id, rect, name);
    };

    // The labels' column is as wide as the longest of their texts (110 at least); the controls follow it.
    const std::wstring pathName = Text(L"history", L"save_path");
    const std::wstring countName = Text(L"history", L"download_maxcount");
    const std::wstring formatName = Text(L"realtime", L"file_format");
    int labelWidth = 110;
    // Measured with the page's own font, so the column fits whatever language is loaded; the 4
    // extra pixels keep the text off the edge.
    for (const std::wstring* name : {&pathName, &countName, &formatName})
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(PageText(*name)) + 4);
    // At the smallest label width of 110 the controls start at 135 and the notes at 265, which
    // leaves a note 190 pixels wide.
    const int controlLeft = 20 + labelWidth + 5;
    const int noteLeft = controlLeft + 130;

    label(IDC_DLCFG_PATH_LABEL, QRect(20, 23, labelWidth, 18), pathName);
    auto* path = new CZPathEdit(this);
    // The box gives up width as the labels grow, from 270 pixels at the narrowest column down to
    // no less than 200.
    CreateControl(path, this, QRect(controlLeft, 20, std::max(200, 405 - controlLeft), 22), IDC_DLCFG_PATH);
    path->setAccessibleName(PageText(pathName));
    auto* browse = new CImgButton(12, this);
    // The images must be set before the button is placed, because its size is taken from them. Its
    // position is taken from the path box, which must already have its own.
    browse->SetImages("realtime\\cu_page_color.jpg", "realtime\\cu_sel_page_color.jpg");
    CreateControl(browse, this,
                  QRect(path->x() + path->width() + 7, 21, browse->GetImageWidth(), browse->GetImageHeight()),
                  IDC_DLCFG_BROWSE);
    browse->setText("...");
    // The visible "..." says nothing on its own, so assistive tools are given the path label's
    // text as well.
    browse->setAccessibleName(PageText(pathName) + " ...");
    label(IDC_DLCFG_NOTE, QRect(20, 52, 430, 36), Text(L"history", L"dlcfg_desc"))
        ->SetTextColor(Palette::kDownloadNoteText);

    label(IDC_DLCFG_COUNT_LABEL, QRect(20, 103, labelWidth, 18), countName);
    CZComboBox* count = combo(IDC_DLCFG_COUNT, QRect(controlLeft, 100, 120, 22), countName);
    // Each item carries its number as data. ReadControls and SelectComboValue work with that data,
    // so the shown text can change without affecting what is stored.
    for (int n = 1; n <= kMaxDownloadCount; ++n) count->addItem(QString::number(n), n);
    label(IDC_DLCFG_COUNT_NOTE, QRect(noteLeft, 103, 455 - noteLeft, 36), Text(L"history", L"dlmc_desc"));

    label(IDC_DLCFG_FORMAT_LABEL, QRect(20, 153, labelWidth, 18), formatName);
    CZComboBox* format = combo(IDC_DLCFG_FORMAT, QRect(controlLeft, 150, 120, 22), formatName);
    // The data is the stored format code, 1 for AVI and 0 for MKV, and not the item's position in
    // the list.
    format->addItem("AVI", 1);
    format->addItem("MKV", 0);
    label(IDC_DLCFG_FORMAT_NOTE, QRect(noteLeft, 153, 455 - noteLeft, 36), Text(L"realtime", L"fformat_desc"));

    CZCheckBox* prompt =
        AddPageCheck(this, IDC_DLCFG_PROMPT, QRect(20, 200, 430, 20), Text(L"history", L"tip_downloaded"));

    DownloadSettings settings{};
    // Loading can also write to the configuration, since bad or missing values are replaced there
    // by defaults. It comes after the combos are filled, because a value can only be selected once
    // its item exists.
    LoadDownloadSettings(m_view.Config(), m_moduleFolder, settings);
    path->SetPath(QString::fromStdString(SavePathUtf8(settings)));
    SelectComboValue(this, IDC_DLCFG_FORMAT, settings.fileFormat);
    SelectComboValue(this, IDC_DLCFG_COUNT, settings.maxDownloads);
    prompt->SetCheck(settings.promptOnCompletion ? 1 : 0);
    return TRUE;
}

DownloadSettings CDownloadCfgPage::ReadControls() const {
    DownloadSettings settings{};
    // SetSavePath cuts a long path without telling, which is why ApplyPage measures the text in
    // the box itself.
    SetSavePath(settings, PageControl<CZPathEdit>(this, IDC_DLCFG_PATH)->Path().toStdString());
    settings.fileFormat = PageControl<QComboBox>(this, IDC_DLCFG_FORMAT)->currentData().toInt();
    settings.maxDownloads = PageControl<QComboBox>(this, IDC_DLCFG_COUNT)->currentData().toInt();
    settings.promptOnCompletion = PageControl<CZCheckBox>(this, IDC_DLCFG_PROMPT)->GetCheck() ? 1 : 0;
    return settings;
}

BOOL CDownloadCfgPage::ApplyPage() {
    const DownloadSettings settings = ReadControls();
    // m_lastApplied starts zeroed and is not set when the page loads. Selectable counts start at
    // 1, so the first Apply with a count selected goes on to save even if nothing was edited.
    if (settings == m_lastApplied) return TRUE;
    // A longer path would name another folder once cut to the record.
    const bool fits = PageControl<CZPathEdit>(this, IDC_DLCFG_PATH)->Path().toStdWString().size() <= kLongestPath;
    if (fits && SaveDownloadSettings(m_view.Config(), settings)) {
        // Remembered only after a successful save, so a refused Apply is tried again in full next
        // time.
        m_lastApplied = settings;
        return TRUE;
    }
    m_view.ShowMessageBox(parentWidget(), Text(L"history", L"path_invalid"), Text(L"public", L"p_prompt"), MB_ICONHAND);
    // FALSE reports that the settings were not applied; the controls keep what the operator
    // entered.
    return FALSE;
}

void CDownloadCfgPage::BrowseFolder() {
    auto* path = PageControl<CZPathEdit>(this, IDC_DLCFG_PATH);
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), path->Path());
    // An empty result means the operator cancelled, and the path in the box stays.
    if (!folder.isEmpty()) path->SetPath(folder);
}

LRESULT CDownloadCfgPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The low word of wParam holds the control id. Other commands and messages go on to the base
    // page.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_DLCFG_BROWSE) {
        BrowseFolder();
        return 0;
    }
    return CZPropertyPage::WindowProc(msg, wParam, lParam);
}
