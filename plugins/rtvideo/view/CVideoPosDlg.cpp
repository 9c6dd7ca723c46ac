/*
 * Lays out and fills a read-only form from one table, kRows, whose order is the order on screen.
 * The constructor creates the controls, OnInitDialog sizes and places them, and Fill writes the
 * values. SetChannelInfo stores the values and fills at once, so it works before or after
 * OnInitDialog. The area path differs from the other rows: it is a multi-line control held in
 * m_area.
 */
#include "plugins/rtvideo/view/CVideoPosDlg.h"

#include <QFontMetrics>

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"

namespace {
// One line of the form: the label's control id, the section and key of its text, and the id of the
// field beside it.
struct Row {
    int labelId;
    const char* section;
    const char* key;
    int editId;
};
// The row index is also the index into m_labels and m_edits, which hold six entries each; a
// further row needs larger arrays.
constexpr Row kRows[] = {
    {2180, "realtime", "channel_name", CVideoPosDlg::kChannelNameEdit},
    {2181, "public", "p_guid", CVideoPosDlg::kChannelIdEdit},
    {2103, "realtime", "codec_type", CVideoPosDlg::kStreamEdit},
    {2102, "realtime", "vest_puname", CVideoPosDlg::kDeviceNameEdit},
    {2143, "realtime", "vest_puid", CVideoPosDlg::kDeviceIdEdit},
    {2132, "realtime", "vest_area", CVideoPosDlg::kAreaEdit},
};
constexpr int kLabelWidth = 110;
constexpr int kEditWidth = 260;
constexpr int kRowHeight = 24;
constexpr int kGap = 8;
constexpr int kAreaLines = 5;
}  // namespace

CVideoPosDlg::CVideoPosDlg(IZLanguage* language, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_language(language) {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        m_labels[i] = new CZTransStatic(this);
        SetDlgCtrlID(m_labels[i], kRows[i].labelId);
        m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The area row leaves its m_edits entry null, so code that walks m_edits has to test for
        // null.
        if (kRows[i].editId == kAreaEdit) {
            m_area = new QPlainTextEdit(this);
            m_area->setReadOnly(true);
            SetDlgCtrlID(m_area, kAreaEdit);
        } else {
            m_edits[i] = new CZEdit(this);
            m_edits[i]->setReadOnly(true);
            SetDlgCtrlID(m_edits[i], kRows[i].editId);
        }
    }
}

// Without a language object the labels stay empty.
std::string CVideoPosDlg::Text(const char* section, const char* key) const {
    return m_language != nullptr ? m_language->GetTextA(section, key) : std::string();
}

bool CVideoPosDlg::OnInitDialog() {
    SetCaptionText(QString::fromStdString(Text("realtime", "video_pos")));
    // Room for five lines of the current font plus a gap above and below: a line spacing of 16
    // gives 5 * 16 + 2 * 8 = 96.
    const int areaHeight = QFontMetrics(font()).lineSpacing() * kAreaLines + 2 * kGap;
    // Sized first: the base places its buttons at the bottom of the client area.
    SetClientSize(kLabelWidth + kEditWidth + 3 * kGap, 5 * (kRowHeight + kGap) + areaHeight + 60);
    CZPublicDlg::OnInitDialog();
    const QRect client = GetClientArea();
    // Single-line rows advance by 24 + 8 = 32, so they start 8, 40, 72, 104 and 136 below the
    // client top, and the area row at 168.
    int y = client.top() + kGap;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const QString label = QString::fromStdString(Text(kRows[i].section, kRows[i].key));
        m_labels[i]->SetWindowText(label);
        m_labels[i]->setAccessibleName(label);
        m_labels[i]->setGeometry(client.left() + kGap, y, kLabelWidth, kRowHeight);
        QWidget* edit = kRows[i].editId == kAreaEdit ? static_cast<QWidget*>(m_area) : m_edits[i];
        edit->setAccessibleName(label);
        const int height = kRows[i].editId == kAreaEdit ? areaHeight : kRowHeight;
        edit->setGeometry(client.left() + 2 * kGap + kLabelWidth, y, kEditWidth, height);
        y += height + kGap;
    }
    // Only the OK button, centred.
    CancelButton().hide();
    // Only the horizontal position changes; the height chosen by the base class is kept.
    QRect ok = OkButton().geometry();
    ok.moveLeft(client.left() + (client.width() - ok.width()) / 2);
    OkButton().setGeometry(ok);
    Fill();
    return true;
}

void CVideoPosDlg::SetChannelInfo(const ZPlayChannelInfo& info, const std::string& text1, const std::string& text2) {
    // Built in a local first: when the texts are refused, the members and the fields on screen
    // keep their former values.
    ChannelInfoFields fields;
    const std::string channelId = TextFromField(info.channelId, sizeof(info.channelId));
    if (!BuildChannelInfoFields(channelId, text1, text2, fields)) return;
    m_info = info;
    m_text1 = text1;
    m_text2 = text2;
    m_fields = fields;
    Fill();
}

// Rows are found by control id, not by position, so reordering kRows doesn't disturb the values.
void CVideoPosDlg::Fill() {
    auto set = [this](int id, const std::string& text) {
        for (size_t i = 0; i < std::size(kRows); ++i)
            if (kRows[i].editId == id && m_edits[i] != nullptr) m_edits[i]->setText(QString::fromStdString(text));
    };
    set(kChannelNameEdit, m_fields.channelName);
    set(kChannelIdEdit, m_fields.channelId);
    set(kStreamEdit,
        m_fields.streamLevelKey.empty() ? std::string() : Text("realtime", m_fields.streamLevelKey.c_str()));
    set(kDeviceNameEdit, m_fields.deviceName);
    set(kDeviceIdEdit, m_fields.deviceId);
    m_area->setPlainText(QString::fromStdString(m_fields.areaPath));
    // The scroll bar only when the path needs more than five lines.
    m_area->setVerticalScrollBarPolicy(m_area->document()->lineCount() > kAreaLines ? Qt::ScrollBarAsNeeded
                                                                                    : Qt::ScrollBarAlwaysOff);
}

// An id that belongs to no row gives an empty string.
QString CVideoPosDlg::FieldText(int editId) const {
    if (editId == kAreaEdit) return m_area->toPlainText();
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].editId == editId && m_edits[i] != nullptr) return m_edits[i]->text();
    return {};
}
