/*
 * Shows the registration part of one decoder's record as a form and gives the edited texts back.
 * The constructor fills the fields, showEvent notes that the page was on screen, and Values()
 * reads the editable fields. Nothing is validated here: the sheet passes the texts to
 * BuildEditedRecord, and only if the page was shown.
 */
#include "simpletool/dialogs/CRegisterParamPage.h"

#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/DialogItems.h"
#include "simpletool/dialogs/CTypingLimit.h"
#include "simpletool/dialogs/FieldText.h"
#include "simpletool/dialogs/ToolText.h"
#include "simpletool/models/DecoderList.h"

namespace {

// A limit of 0 makes the field read-only. A positive one attaches a CTypingLimit, which needs no
// pointer kept because the edit owns it.
QLineEdit* Field(const QString& text, int id, const char* key, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    SetDlgCtrlID(edit, id);
    edit->setAccessibleName(ToolText(key));
    if (limit > 0)
        new CTypingLimit(edit, static_cast<size_t>(limit));
    else
        edit->setReadOnly(true);
    return edit;
}

}  // namespace

CRegisterParamPage::CRegisterParamPage(const DecoderRecord& record, QWidget* parent)
    : QWidget(parent), m_listed(RegisterValuesOf(record)) {
    SetDlgCtrlID(this, IDD);
    const RegisterValues& values = m_listed;
    // Used by position: 0 is the id, 1 the type as a key for ToolText, 2 the screens.
    const std::vector<std::string> shown = DecoderList::ColumnTexts(record);
    auto* id = Field(QString::fromStdString(shown[0]), IDC_ID, "id", 0, this);
    auto* type = Field(ToolText(shown[1].c_str()), IDC_TYPE, "col_type", 0, this);
    m_name = Field(QString::fromStdString(values.name), IDC_NAME, "col_name", kNameLimit, this);
    auto* screens = Field(QString::fromStdString(shown[2]), IDC_SCREENS, "col_screens", 0, this);
    m_platformId =
        Field(QString::fromStdString(values.platformId), IDC_PLATFORM_ID, "col_platform_id", kPlatformIdLimit, this);
    m_platformIp =
        Field(QString::fromStdString(values.platformIp), IDC_PLATFORM_IP, "col_platform_ip", kPlatformIpLimit, this);
    m_platformPort =
        Field(QString::fromStdString(values.platformPort), IDC_PLATFORM_PORT, "col_platform_port", kPortLimit, this);
    auto* form = new QFormLayout(this);
    form->addRow(ToolLabel("id"), id);
    form->addRow(ToolLabel("col_type"), type);
    form->addRow(ToolLabel("col_name"), m_name);
    form->addRow(ToolLabel("col_screens"), screens);
    form->addRow(ToolLabel("col_platform_id"), m_platformId);
    form->addRow(ToolLabel("col_platform_ip"), m_platformIp);
    form->addRow(ToolLabel("col_platform_port"), m_platformPort);
    m_name->setFocus();
}

// The flag is never reset, so what was typed here still counts after the operator switches to the
// other tab.
void CRegisterParamPage::showEvent(QShowEvent* event) {
    m_shown = true;
    QWidget::showEvent(event);
}

// Name and platform id go back exactly as typed, outer spaces included. Address and port lose
// theirs once changed: " 700" becomes "700", where ParsePort would refuse the space.
RegisterValues CRegisterParamPage::Values() const {
    return {m_name->text().toStdString(), m_platformId->text().toStdString(),
            FieldText(*m_platformIp, m_listed.platformIp), FieldText(*m_platformPort, m_listed.platformPort)};
}
