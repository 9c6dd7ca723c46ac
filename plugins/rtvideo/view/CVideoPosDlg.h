#pragma once
// The channel information dialog (2029): what a play window shows, read-only:
// channel name and id, stream level, device name and id, and the area path.
// Filled each time it is opened; it keeps no link to the play window.
#include <QPlainTextEdit>

#include <array>
#include <string>

#include "controls/CZEdit.h"
#include "controls/CZPublicDlg.h"
#include "controls/CZTransStatic.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/view/ChannelInfoFields.h"

class IZLanguage;

class CVideoPosDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2029;
    // Control ids of the edits, in the dialog's order.
    static constexpr int kChannelNameEdit = 2080;
    static constexpr int kChannelIdEdit = 2081;
    static constexpr int kStreamEdit = 2085;
    static constexpr int kDeviceNameEdit = 2082;
    static constexpr int kDeviceIdEdit = 2083;
    static constexpr int kAreaEdit = 2084;

    CVideoPosDlg(IZLanguage* language, QWidget* parent);

    // Ignored unless both texts hold at least two "\".
    void SetChannelInfo(const ZPlayChannelInfo& info, const std::string& text1, const std::string& text2);
    bool OnInitDialog() override;
    QString FieldText(int editId) const;

private:
    std::string Text(const char* section, const char* key) const;
    void Fill();

    IZLanguage* m_language;
    ZPlayChannelInfo m_info{};
    std::string m_text1, m_text2;
    ChannelInfoFields m_fields;
    std::array<CZTransStatic*, 6> m_labels{};  // owned by the dialog
    std::array<CZEdit*, 6> m_edits{};          // by row, null for the area row; owned by the dialog
    QPlainTextEdit* m_area = nullptr;          // owned by the dialog
};
