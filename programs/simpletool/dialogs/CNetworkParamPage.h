#pragma once
// The decoder's network page: DHCP, MAC address, address, mask, gateway, the
// decoder number and the test output switch (message 9).
#include <QWidget>

#include "simpletool/models/DecoderEdit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class CDecoderSearch;

class CNetworkParamPage : public QWidget {
public:
    enum {
        IDD = 104,
        IDC_IP = 1014,
        IDC_MAC = 1015,
        IDC_MASK = 1016,
        IDC_GATEWAY = 1017,
        IDC_DHCP = 1018,
        IDC_NUMBER = 1019,
        IDC_TEST_OUTPUT = 1021,
        IDC_TEST_SCREEN = 1023,
        IDC_NUMBER_LABEL = 1025
    };

    CNetworkParamPage(const DecoderRecord& record, CDecoderSearch& search, const std::string& source,
                      QWidget* parent = nullptr);
    // Switches the test output off when it was switched on.
    ~CNetworkParamPage() override;

    NetworkValues Values() const;
    bool WasShown() const { return m_shown; }
    // The test buttons, off while the sheet waits for the decoder's status
    // answer to its record: a test message then would take that answer's place.
    void EnableTests(bool enable);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ToggleTestOutput();
    void SendTestOutput(int32_t on);

    CDecoderSearch& m_search;
    std::string m_source;
    bool m_software;
    NetworkValues m_listed;  // as the decoder sent them
    bool m_shown = false;
    bool m_testOn = false;
    QCheckBox* m_dhcp;
    QLineEdit* m_mac;
    QLineEdit* m_ip;
    QLineEdit* m_mask;
    QLineEdit* m_gateway;
    QComboBox* m_number;
    QPushButton* m_testOutput;
    QPushButton* m_testScreen;
};
