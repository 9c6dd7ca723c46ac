#pragma once
// The settings sheet of one decoder: its network page and its registration
// page over a copy of the listed record. OK checks the values, asks before
// the decoder's address changes, sends the record when anything changed and
// waits for the decoder's status answer, which it shows.
#include <QDialog>
#include <QTimer>

#include "platform/ui/UiWorker.h"
#include "simpletool/models/DecoderList.h"

class CDecoderSearch;
class CNetworkParamPage;
class CRegisterParamPage;
class QPushButton;
class QTabWidget;

class CPropertySheetCfg : public QDialog {
public:
    static constexpr int kStatusWaitMs = 3000;

    CPropertySheetCfg(CDecoderSearch& search, const DecoderRow& row, QWidget* parent = nullptr);
    ~CPropertySheetCfg() override;

    QTabWidget* Tabs() const { return m_tabs; }
    // Whether the decoder took a changed record.
    bool Applied() const { return m_applied; }

private:
    void OnOk();
    void OnStatus(int32_t error);
    void OnNoStatus();
    // OK and the test buttons wait with the sheet.
    void WaitForStatus(bool waiting);

    CDecoderSearch& m_search;
    DecoderRow m_row;
    QTabWidget* m_tabs;
    CNetworkParamPage* m_network;
    CRegisterParamPage* m_register;
    QPushButton* m_ok;
    QTimer m_statusTimer;
    bool m_applied = false;
    CUiWorker m_worker;  // last: posted status answers run only while the sheet lives
};
