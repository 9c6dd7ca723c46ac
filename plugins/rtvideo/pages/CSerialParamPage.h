#pragma once
// The serial port page: baud rate, data bits, stop bits and parity of one
// port kind (RS-485 or RS-232). Only the kinds the device reports are
// offered; picking the other kind loads its settings. The record goes out
// only when it changed.
#include "device/config/ConfigRecords.h"
#include "pages/CParamPage.h"

class QComboBox;

class CSerialParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2006;
    static constexpr int kKindListId = 2114;
    static constexpr int kBaudListId = 2029;
    static constexpr int kDataBitsListId = 2030;
    static constexpr int kStopBitsListId = 2031;
    static constexpr int kParityListId = 2032;

    CSerialParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    // Reads the settings of the kind chosen in the kind list.
    void LoadParams();
    const SerialParameter& Stored() const { return m_stored; }

private:
    void CreateControls();
    void FillLists();
    QComboBox* List(int id);

    SerialParameter m_stored{};
    bool m_loaded = false;  // m_stored holds what the device reported for the chosen port
};
