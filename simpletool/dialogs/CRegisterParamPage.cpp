/*
 * Shows a decoder's registration settings, with id, type and screen count read-only and the name
 * and platform values open to editing; Values returns the edited texts unchecked.
 */
#include "simpletool/dialogs/CRegisterParamPage.h"

#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/DialogItems.h"
#include "simpletool/models/DecoderList.h"

namespace {

QLineEdit* Field(const std::string& text, int id, const char* name, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    SetDlgCtrlID(edit, id);
    edit->setAccessibleName(QString::fromUtf8(name));
    // A limit of 0 marks a field as display only. The limit counts UTF-16 units, not bytes, so a
    // name within it can still be cut when stored: 20 letters and 5 Chinese characters are 25
    // units but 35 bytes.
    if (limit > 0)
        edit->setMaxLength(limit);
    else
        edit->setReadOnly(true);
    return edit;
}

}  // namespace

CRegisterParamPage::CRegisterParamPage(const DecoderRecord& record, QWidget* parent) : QWidget(parent) {
    SetDlgCtrlID(this, IDD);
    const RegisterValues values = RegisterValuesOf(record);
    // Columns 0, 1 and 2 are the id, the decoding type and the screen count; the indexes below
    // depend on that order.
    const std::vector<std::string> shown = DecoderList::ColumnTexts(record);
    auto* id = Field(shown[0], IDC_ID, "服务器ID", 0, this);
    auto* type = Field(shown[1], IDC_TYPE, "类型", 0, this);
    m_name = Field(values.name, IDC_NAME, "名称", kNameLimit, this);
    auto* screens = Field(shown[2], IDC_SCREENS, "屏幕数", 0, this);
    m_platformId = Field(values.platformId, IDC_PLATFORM_ID, "平台注册ID", kPlatformIdLimit, this);
    m_platformIp = Field(values.platformIp, IDC_PLATFORM_IP, "平台IP", kPlatformIpLimit, this);
    m_platformPort = Field(values.platformPort, IDC_PLATFORM_PORT, "平台端口", kPortLimit, this);
    auto* form = new QFormLayout(this);
    form->addRow(QString::fromUtf8("服务器ID："), id);
    form->addRow(QString::fromUtf8("类型："), type);
    form->addRow(QString::fromUtf8("名称："), m_name);
    form->addRow(QString::fromUtf8("屏幕数："), screens);
    form->addRow(QString::fromUtf8("平台注册ID："), m_platformId);
    form->addRow(QString::fromUtf8("平台IP："), m_platformIp);
    form->addRow(QString::fromUtf8("平台端口："), m_platformPort);
    m_name->setFocus();
}

void CRegisterParamPage::showEvent(QShowEvent* event) {
    m_shown = true;
    QWidget::showEvent(event);
}

// The order follows the members of RegisterValues. Address and port are trimmed, since a stray
// space would fail their checks; name and platform id keep theirs.
RegisterValues CRegisterParamPage::Values() const {
    return {m_name->text().toStdString(), m_platformId->text().toStdString(),
            m_platformIp->text().trimmed().toStdString(), m_platformPort->text().trimmed().toStdString()};
}
