/*
 * Shows one decoder's network settings for editing and switches its test output on and off. The
 * constructor fills the widgets from the record, and Values reads them back as texts that are not
 * checked here. The test button goes through ToggleTestOutput to SendTestOutput, which addresses
 * the decoder by m_source. A software decoder gets the same widgets, but its number and test
 * controls are hidden and it reports no number.
 */
#include "simpletool/dialogs/CNetworkParamPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/DialogItems.h"
#include "simpletool/models/CDecoderSearch.h"

namespace {

QLineEdit* AddressEdit(const std::string& text, int id, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    SetDlgCtrlID(edit, id);
    edit->setAccessibleName(QString::fromUtf8(name));
    // Default limit for the address fields; the constructor lowers it to 31 for the MAC, mask and
    // gateway.
    edit->setMaxLength(63);
    return edit;
}

}  // namespace

CNetworkParamPage::CNetworkParamPage(const DecoderRecord& record, CDecoderSearch& search, const std::string& source,
                                     QWidget* parent)
    : QWidget(parent), m_search(search), m_source(source), m_software(record.decodingType == kSoftwareDecoding) {
    SetDlgCtrlID(this, IDD);
    const NetworkValues values = NetworkValuesOf(record);
    m_dhcp = new QCheckBox(QString::fromUtf8("启用"), this);
    SetDlgCtrlID(m_dhcp, IDC_DHCP);
    m_dhcp->setAccessibleName(QString::fromUtf8("DHCP服务 启用"));
    m_dhcp->setChecked(values.dhcp);
    m_mac = AddressEdit(values.mac, IDC_MAC, "MAC地址", this);
    m_mac->setMaxLength(31);
    m_ip = AddressEdit(values.ip, IDC_IP, "解码器IP地址", this);
    m_mask = AddressEdit(values.mask, IDC_MASK, "子网掩码", this);
    m_mask->setMaxLength(31);
    m_gateway = AddressEdit(values.gateway, IDC_GATEWAY, "网关", this);
    m_gateway->setMaxLength(31);
    m_number = new QComboBox(this);
    SetDlgCtrlID(m_number, IDC_NUMBER);
    m_number->setAccessibleName(QString::fromUtf8("解码器编号"));
    for (int i = 0; i < kDecoderNumbers; ++i) m_number->addItem(QString::asprintf("%02d", i + 1), i);
    // Items were added in order, so index and number agree: number 2 selects the item shown as 03.
    // A number of -1 leaves nothing selected.
    m_number->setCurrentIndex(values.decoderNumber);
    // A label widget rather than plain text, so that it can be hidden together with the box.
    auto* numberLabel = new QLabel(QString::fromUtf8("解码器编号:"), this);
    SetDlgCtrlID(numberLabel, IDC_NUMBER_LABEL);

    m_testOutput = new QPushButton(QString::fromUtf8("测试输出"), this);
    SetDlgCtrlID(m_testOutput, IDC_TEST_OUTPUT);
    m_testScreen = new QPushButton(QString::fromUtf8("测试显示屏"), this);
    SetDlgCtrlID(m_testScreen, IDC_TEST_SCREEN);
    connect(m_testOutput, &QPushButton::clicked, this, [this] { ToggleTestOutput(); });

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("DHCP服务:"), m_dhcp);
    form->addRow(QString::fromUtf8("MAC地址:"), m_mac);
    form->addRow(QString::fromUtf8("解码器IP地址:"), m_ip);
    form->addRow(QString::fromUtf8("子网掩码:"), m_mask);
    form->addRow(QString::fromUtf8("网关:"), m_gateway);
    form->addRow(numberLabel, m_number);
    auto* tests = new QHBoxLayout;
    tests->addStretch(1);
    tests->addWidget(m_testOutput);
    tests->addWidget(m_testScreen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(tests);
    layout->addStretch(1);
    // A software decoder has no outputs of its own to number or test.
    if (m_software) {
        numberLabel->hide();
        m_number->hide();
        m_testOutput->hide();
        m_testScreen->hide();
    }
}

// A page that was built but not shown sends nothing, so merely creating it does not touch the
// decoder's output.
CNetworkParamPage::~CNetworkParamPage() {
    // Leaving the page always switches the test output off, whatever it showed.
    if (m_shown && !m_software) SendTestOutput(0);
}

void CNetworkParamPage::showEvent(QShowEvent* event) {
    m_shown = true;
    QWidget::showEvent(event);
}

NetworkValues CNetworkParamPage::Values() const {
    NetworkValues values;
    values.dhcp = m_dhcp->isChecked();
    values.mac = m_mac->text().trimmed().toStdString();
    values.ip = m_ip->text().trimmed().toStdString();
    values.mask = m_mask->text().trimmed().toStdString();
    values.gateway = m_gateway->text().trimmed().toStdString();
    values.decoderNumber = m_software ? -1 : m_number->currentData().toInt();
    // With no selection currentData is invalid and toInt gives 0, which would pass for the first
    // number; -1 makes BuildEditedRecord keep the listed one.
    if (m_number->currentIndex() < 0) values.decoderNumber = -1;
    return values;
}

void CNetworkParamPage::EnableTests(bool enable) {
    m_testOutput->setEnabled(enable);
    m_testScreen->setEnabled(enable);
}

void CNetworkParamPage::ToggleTestOutput() {
    // This is the state last asked for; the result of sending it is not consulted. The button text
    // names the next action.
    m_testOn = !m_testOn;
    SendTestOutput(m_testOn ? 1 : 0);
    m_testOutput->setText(QString::fromUtf8(m_testOn ? "测试关闭" : "测试输出"));
}

void CNetworkParamPage::SendTestOutput(int32_t on) {
    // The body is the four bytes of on, a local copy, so the pointer is valid only until this
    // function returns.
    m_search.Configure(m_source, kTestOutputMessage, &on, sizeof on, nullptr);
}
