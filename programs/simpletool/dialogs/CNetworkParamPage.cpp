/*
 * Shows one decoder's network settings for editing and lets the user switch its test output. The
 * constructor fills the fields from the record, and Values() reads them back, with the listed
 * values in m_listed passed along for each address field. Test commands go through the
 * CDecoderSearch reference to m_source. Since the destructor may send one as well, the search
 * object must outlive the page.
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
#include "simpletool/dialogs/CTypingLimit.h"
#include "simpletool/dialogs/FieldText.h"
#include "simpletool/dialogs/ToolText.h"
#include "simpletool/models/CDecoderSearch.h"

namespace {

QLineEdit* AddressEdit(const std::string& text, int id, const char* key, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    SetDlgCtrlID(edit, id);
    edit->setAccessibleName(ToolText(key));
    new CTypingLimit(edit, static_cast<size_t>(limit));
    return edit;
}

}  // namespace

CNetworkParamPage::CNetworkParamPage(const DecoderRecord& record, CDecoderSearch& search, const std::string& source,
                                     QWidget* parent)
    : QWidget(parent),
      m_search(search),
      m_source(source),
      m_software(record.decodingType == kSoftwareDecoding),
      m_listed(NetworkValuesOf(record)) {
    SetDlgCtrlID(this, IDD);
    const NetworkValues& values = m_listed;
    m_dhcp = new QCheckBox(ToolText("dhcp_on"), this);
    SetDlgCtrlID(m_dhcp, IDC_DHCP);
    m_dhcp->setAccessibleName(ToolText("dhcp") + " " + ToolText("dhcp_on"));
    m_dhcp->setChecked(values.dhcp);
    m_mac = AddressEdit(values.mac, IDC_MAC, "mac", 31, this);
    m_ip = AddressEdit(values.ip, IDC_IP, "ip", 63, this);
    m_mask = AddressEdit(values.mask, IDC_MASK, "mask", 31, this);
    m_gateway = AddressEdit(values.gateway, IDC_GATEWAY, "gateway", 31, this);
    m_number = new QComboBox(this);
    SetDlgCtrlID(m_number, IDC_NUMBER);
    m_number->setAccessibleName(ToolText("number"));
    // The text counts from 01 but the item data from 0: a decoderNumber of 4 shows as "05", and
    // Values() returns 4 again.
    for (int i = 0; i < kDecoderNumbers; ++i) m_number->addItem(QString::asprintf("%02d", i + 1), i);
    // A number outside the list leaves nothing selected, which Values() reports as -1.
    m_number->setCurrentIndex(values.decoderNumber);
    // The label is made here, not by addRow() from a string, so that it can be hidden together
    // with its combo box.
    auto* numberLabel = new QLabel(ToolLabel("number"), this);
    SetDlgCtrlID(numberLabel, IDC_NUMBER_LABEL);

    m_testOutput = new QPushButton(ToolText("test_output"), this);
    SetDlgCtrlID(m_testOutput, IDC_TEST_OUTPUT);
    m_testScreen = new QPushButton(ToolText("test_screen"), this);
    SetDlgCtrlID(m_testScreen, IDC_TEST_SCREEN);
    connect(m_testOutput, &QPushButton::clicked, this, [this] { ToggleTestOutput(); });

    auto* form = new QFormLayout;
    form->addRow(ToolLabel("dhcp"), m_dhcp);
    form->addRow(ToolLabel("mac"), m_mac);
    form->addRow(ToolLabel("ip"), m_ip);
    form->addRow(ToolLabel("mask"), m_mask);
    form->addRow(ToolLabel("gateway"), m_gateway);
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

// A page that was never shown sends nothing, and neither does one for a software decoder.
CNetworkParamPage::~CNetworkParamPage() {
    // Leaving the page always switches the test output off, whatever it showed.
    if (m_shown && !m_software) SendTestOutput(0);
}

// The flag is never cleared, so hiding the page later still leaves the destructor to send its
// switch-off.
void CNetworkParamPage::showEvent(QShowEvent* event) {
    m_shown = true;
    QWidget::showEvent(event);
}

NetworkValues CNetworkParamPage::Values() const {
    NetworkValues values;
    values.dhcp = m_dhcp->isChecked();
    values.mac = FieldText(*m_mac, m_listed.mac);
    values.ip = FieldText(*m_ip, m_listed.ip);
    values.mask = FieldText(*m_mask, m_listed.mask);
    values.gateway = FieldText(*m_gateway, m_listed.gateway);
    // -1 stands for no number: a software decoder has its combo box hidden, so the index in it
    // must not be taken as a choice.
    values.decoderNumber = m_software ? -1 : m_number->currentData().toInt();
    if (m_number->currentIndex() < 0) values.decoderNumber = -1;
    return values;
}

void CNetworkParamPage::EnableTests(bool enable) {
    m_testOutput->setEnabled(enable);
    m_testScreen->setEnabled(enable);
}

// The button names the next action: the first press sends 1 and changes the text to "test_off",
// the second sends 0 and restores it. The text follows m_testOn alone, not the outcome of the
// send.
void CNetworkParamPage::ToggleTestOutput() {
    m_testOn = !m_testOn;
    SendTestOutput(m_testOn ? 1 : 0);
    m_testOutput->setText(ToolText(m_testOn ? "test_off" : "test_output"));
}

// The payload is the bare four-byte integer, 1 for on and 0 for off.
void CNetworkParamPage::SendTestOutput(int32_t on) {
    m_search.Configure(m_source, kTestOutputMessage, &on, sizeof on, nullptr);
}
